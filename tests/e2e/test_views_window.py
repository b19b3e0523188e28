"""The shown window as a person sees it on a private X server: photographed with xwd and read pixel
by pixel at the places its layout gives."""

import struct

import pytest

from window_capture import EngineWindow, matches, save_for_viewing
from xwd_image import HEADER_FIELDS, XwdError, read_xwd

OK = '{"result": "ok"}'
WIDTH, HEIGHT = 800, 400
# The dark scheme of JUCE's default look and feel.
WINDOW_BACKGROUND = (0x32, 0x3e, 0x44)
BUTTON_ROW_HEIGHT = 30


def differs_from_background(image, top, bottom):
    return not matches(image[top:bottom], WINDOW_BACKGROUND).all()


@pytest.fixture
def window(display, engine):
    assert engine.request('{"cmd":"bringToFront"}') == OK
    return EngineWindow(display)


def test_the_shown_window_is_drawn_at_its_size(window):
    assert window.geometry()[2:] == (WIDTH, HEIGHT)
    image = window.screenshot_when(lambda image: differs_from_background(image, 0, BUTTON_ROW_HEIGHT))
    save_for_viewing(image, "shown-window")

    assert image.shape == (HEIGHT, WIDTH, 3)
    # The button row is drawn, and the background fills the space between the song label's row
    # and the listener's.
    assert differs_from_background(image, 0, BUTTON_ROW_HEIGHT)
    assert matches(image[BUTTON_ROW_HEIGHT:HEIGHT], WINDOW_BACKGROUND).mean() > 0.5


def xwd_header(**fields):
    values = dict(header_size=100, file_version=7, pixmap_format=2, pixmap_depth=24,
                  pixmap_width=2, pixmap_height=1, byte_order=0, bits_per_pixel=32,
                  bytes_per_line=8, visual_class=4, red_mask=0xff0000, green_mask=0xff00,
                  blue_mask=0xff)
    values.update(fields)
    return struct.pack(">25I", *(values.get(name, 0) for name in HEADER_FIELDS))


def test_the_dump_reader_reads_both_byte_orders_and_refuses_what_it_cannot_read():
    pixels = bytes([0x30, 0x20, 0x10, 0, 0xff, 0x80, 0x00, 0])
    assert read_xwd(xwd_header() + pixels).tolist() == [[[0x10, 0x20, 0x30], [0x00, 0x80, 0xff]]]
    swapped = bytes([0, 0x10, 0x20, 0x30, 0, 0x00, 0x80, 0xff])
    assert read_xwd(xwd_header(byte_order=1) + swapped).tolist() == [[[0x10, 0x20, 0x30], [0x00, 0x80, 0xff]]]

    refused = [
        b"",
        xwd_header(file_version=6) + pixels,
        xwd_header(pixmap_format=1) + pixels,
        xwd_header(visual_class=3) + pixels,
        xwd_header(bits_per_pixel=8) + pixels,
        xwd_header(red_mask=0) + pixels,
        xwd_header() + pixels[:5],
        xwd_header(bytes_per_line=4) + pixels,
        xwd_header(pixmap_width=0) + pixels,
    ]
    for dump in refused:
        with pytest.raises(XwdError):
            read_xwd(dump)
