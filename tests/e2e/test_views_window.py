"""The shown window as a person sees it on a private X server: photographed with xwd and read pixel
by pixel at the places the edit views' layout and time scale give, clicked and dragged with the
pointer, with the engine playing through a private JACK dummy server."""

import base64
import json
import math
import os
import struct
import time
import wave

import pytest

from edit_views import (BLACK, BUTTON_ROW_HEIGHT, FOOTER_WIDTH, GREY, HEADER_WIDTH, LEAD_IN,
                        LISTENER_ROW, LISTENER_VIEW_HEIGHT, LOWER_CHANNEL_CENTRE, NAME_BOTTOM,
                        NAME_TOP, RED, ROW_HEIGHT, ROW_PITCH, SCROLL_BAR_WIDTH, SONG_ROW,
                        VIEWPORT_TOP, WINDOW_BACKGROUND, YELLOW, listener_view, song_view)
from input_feed import InputFeed
from midi_files import midi_file
from notification_wait import await_notification, next_notification
from window_capture import EngineWindow, columns_of, matches, over, runs, save_for_viewing
from xwd_image import HEADER_FIELDS, XwdError, read_xwd

OK = '{"result": "ok"}'

# The window at its first size and at the size the tests give it, so that the song's audio and
# MIDI tracks are inside the viewport.
FIRST_SIZE = (800, 400)
TALL_SIZE = (800, 1000)
LARGE_SIZE = (1600, 1200)
REAL_RECORDING = "/usr/share/sounds/alsa/Front_Center.wav"    # mono speech, 1.43 s


def send(engine, **request):
    return engine.request(json.dumps(request))


def write_tone_then_silence(path, seconds=6.0, rate=48000):
    """A stereo file: a 440 Hz tone at half scale for the first half, silence for the second."""
    frames = []
    for i in range(int(seconds * rate)):
        value = int(16383 * math.sin(2 * math.pi * 440 * i / rate)) if i < seconds * rate / 2 else 0
        frames.append(struct.pack("<hh", value, value))
    with wave.open(path, "wb") as f:
        f.setnchannels(2)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(b"".join(frames))
    return path


def playhead_columns(image, y):
    return columns_of(image, y, YELLOW, tolerance=10)


def playhead_near(image, y, x, tolerance=1):
    columns = playhead_columns(image, y)
    return bool(columns) and abs(columns[0] - x) <= tolerance


def note_y(key):
    """The pixel row that a MIDI note's 1 px line covers most, from the row's top: below the clip's
    name, from key 127 on row 17 to key 0 on row 47."""
    return int(NAME_BOTTOM + 0.5 + (1 - key / 127) * (ROW_HEIGHT - 2 - NAME_BOTTOM - 1))


def clip_colour(colour):
    """A clip's fill as it shows: its colour at alpha 0.5 over the grey lane."""
    return over(colour, 0.5, GREY)


@pytest.fixture
def window(display, jack_engine):
    assert jack_engine.request('{"cmd":"bringToFront"}') == OK
    return EngineWindow(display)


@pytest.fixture
def tall_window(window):
    window.resize(*TALL_SIZE)
    return window


def test_the_shown_window_is_drawn_at_its_size(window):
    assert window.geometry()[2:] == FIRST_SIZE
    image = window.screenshot_when(lambda image: matches(image, GREY).any() and matches(image, WINDOW_BACKGROUND).any())
    save_for_viewing(image, "shown-window")

    assert image.shape == (FIRST_SIZE[1], FIRST_SIZE[0], 3)
    assert matches(image[BUTTON_ROW_HEIGHT:VIEWPORT_TOP], WINDOW_BACKGROUND).mean() > 0.5
    # Both views show their first row: a grey header, a 2 px gap, the lane, a gap, the footer; the
    # song view's rows overflow the viewport, and its scroll bar sits to the right of their footers.
    for view, width in ((song_view(image), FIRST_SIZE[0] - SCROLL_BAR_WIDTH), (listener_view(image), FIRST_SIZE[0])):
        y = view.row_top(0) + ROW_HEIGHT - 2
        assert view.width == width
        assert matches(image[y, 0:HEADER_WIDTH - 2], GREY).all()
        assert not matches(image[y, HEADER_WIDTH - 2:HEADER_WIDTH], GREY).any()
        footer = view.lane_left + view.lane_width
        assert not matches(image[y, footer:footer + 2], GREY).any()
        assert matches(image[y, footer + 2:view.width], GREY).all()


def test_clips_show_in_their_colours_where_the_time_scale_puts_them(jack_engine, tall_window, home):
    tone = write_tone_then_silence(os.path.join(home, "tone.wav"))
    midi = base64.b64encode(midi_file([(96, 0, 4), (60, 6, 2)])).decode()
    blue, green, orange = (0, 0, 255), (0, 255, 0), (255, 128, 0)

    # MIDI track 0's colour is set before its clip arrives (a MIDI clip takes its track's colour);
    # the audio tracks' after, which recolours and repaints the clips that are already there.
    assert send(jack_engine, cmd="updateSongTrack", track=0, color="ff00ff00") == OK
    assert send(jack_engine, cmd="insertSongClip", track=0, pos=6, midi=midi) == OK
    assert send(jack_engine, cmd="insertSongClip", track="a0", pos=2, audioFile=tone) == OK
    assert send(jack_engine, cmd="insertSongClip", track="a1", pos=14, audioFile=REAL_RECORDING) == OK
    assert send(jack_engine, cmd="updateSongTrack", track="a0", color="ff0000ff") == OK
    assert send(jack_engine, cmd="updateSongTrack", track="a1", color="ffff8000") == OK
    assert send(jack_engine, cmd="setSongPosition", pos=[20, "s"]) == OK

    image = tall_window.screenshot_when(lambda image: all(
        matches(image, clip_colour(c)).any() for c in (blue, green, orange)))
    view = song_view(image)
    playhead_y = view.row_top(SONG_ROW["master"]) + ROW_HEIGHT // 2
    image = tall_window.screenshot_when(lambda image: playhead_near(image, playhead_y, view.x_of(20)))
    save_for_viewing(image, "clips")

    # Each clip's fill runs between its 1 px black frame lines at the x of its start and end.
    for track, colour, start, length in (("a0", blue, 2, 6.0), ("a1", orange, 14, 68545 / 48000),
                                         (0, green, 6, 4.0)):
        y = view.row_top(SONG_ROW[track]) + ROW_HEIGHT - 3
        x1, x2 = view.x_of(start), view.x_of(start + length)
        fill = runs(matches(image[y], clip_colour(colour)))
        assert fill, (track, "no clip fill")
        first, last = max(fill, key=lambda run: run[1] - run[0])
        assert abs(first - (x1 + 1)) <= 1 and abs(last - (x2 - 2)) <= 1, (track, fill, x1, x2)
        assert matches(image[y, x1], BLACK, tolerance=40) or matches(image[y, x2 - 1], BLACK, tolerance=40)

    # The tone's waveform darkens the clip where it sounds (the first half) and not where it is
    # silent; in its lower half the second channel draws.
    row = view.row_top(SONG_ROW["a0"])
    x1, middle, x2 = view.x_of(2), view.x_of(5), view.x_of(8)
    waveform_y = row + LOWER_CHANNEL_CENTRE + 2
    loud = matches(image[waveform_y, x1 + 2:middle - 2], clip_colour(blue)).mean()
    quiet = matches(image[waveform_y, middle + 2:x2 - 2], clip_colour(blue)).mean()
    assert loud < 0.2 and quiet > 0.8, (loud, quiet)

    # The MIDI clip draws its notes as light lines at their pitch: key 96 in the upper part for
    # its first 2 s, key 60 near the middle from 3 s to 4 s.
    row = view.row_top(SONG_ROW[0])
    high_y = row + note_y(96)
    note = image[high_y, view.x_of(6) + 3:view.x_of(8) - 3].astype(int).sum(axis=-1)
    assert (note > sum(clip_colour(green)) + 60).mean() > 0.9
    after = image[high_y, view.x_of(8) + 3:view.x_of(10) - 3].astype(int).sum(axis=-1)
    assert (after > sum(clip_colour(green)) + 60).mean() < 0.1

    # The playhead: a yellow line 2 px wide at the song's position, over every row of the lane.
    for row in (SONG_ROW["master"], SONG_ROW["a1"], SONG_ROW[0]):
        columns = playhead_columns(image, view.row_top(row) + ROW_HEIGHT // 2)
        assert columns and abs(columns[0] - view.x_of(20)) <= 1 and len(columns) == 2, (row, columns)


    # A click on the MIDI clip selects it: a red frame 2 px wide inside its bounds.
    x1, x2, y = view.x_of(6), view.x_of(10), view.row_top(SONG_ROW[0]) + ROW_HEIGHT - 3
    tall_window.click((x1 + x2) // 2, y)
    image = tall_window.screenshot_when(lambda image: matches(image[y, x1:x1 + 2], RED, tolerance=10).all())
    save_for_viewing(image, "clip-selected")
    assert matches(image[y, x1:x1 + 2], RED, tolerance=10).all()
    assert matches(image[y, x2 - 2:x2], RED, tolerance=10).all()


@pytest.mark.parametrize("size", [FIRST_SIZE, LARGE_SIZE], ids=["800x400", "1600x1200"])
def test_the_song_rows_end_left_of_the_scroll_bar_with_every_footer_button_whole(window, size):
    window.resize(*size)

    def laid_out(image):
        return image.shape[1] == size[0] and matches(image, GREY).any() and song_view(image).width == size[0] - SCROLL_BAR_WIDTH

    image = window.screenshot_when(laid_out)
    save_for_viewing(image, "song-view-%dx%d" % size)
    view = song_view(image)
    assert view.width == size[0] - SCROLL_BAR_WIDTH

    # Every row inside the viewport: the footer's grey reaches the view's edge and the scroll bar
    # (not grey) takes the columns after it; the footer's last button ends inside the footer.
    viewport_bottom = size[1] - LISTENER_VIEW_HEIGHT - 20
    rows = [row for row in range(40) if view.row_top(row) + ROW_HEIGHT <= viewport_bottom]
    assert len(rows) >= 2
    footer_left = view.width - FOOTER_WIDTH
    for row in rows:
        y = view.row_top(row) + 6
        assert matches(image[y, view.width - 6:view.width], GREY).all(), row
        assert not matches(image[y, view.width:size[0]], GREY).any(), row
        buttons = runs(~matches(image[view.row_top(row) + ROW_HEIGHT // 2, footer_left + 2:view.width], GREY))
        assert buttons and buttons[-1][1] < FOOTER_WIDTH - 2 - 4, (row, buttons)


def header_selected(image, view, row):
    """The red selection frame along the top of the row's header, lane and footer."""
    y = view.row_top(row)
    return all(matches(image[y, x1:x2], RED, tolerance=10).all()
               for x1, x2 in ((10, HEADER_WIDTH - 10), (HEADER_WIDTH + 10, HEADER_WIDTH + 40),
                              (view.width - FOOTER_WIDTH + 10, view.width - 10)))


def test_a_press_on_a_tracks_name_or_volume_selects_the_track(jack_engine, tall_window):
    assert send(jack_engine, cmd="updateSongTrack", track="a1", volume=0.5) == OK
    image = tall_window.screenshot_when(lambda image: matches(image, GREY).any())
    view = song_view(image)

    # The name at the top of the header; the volume beside the buttons below it.
    for row, (x, y) in ((SONG_ROW["a0"], (30, 13)), (SONG_ROW["a1"], (118, 36))):
        assert not header_selected(image, view, row)
        tall_window.click(x, view.row_top(row) + y)
        image = tall_window.screenshot_when(lambda image: header_selected(image, view, row))
        save_for_viewing(image, "header-press-%d" % row)
        assert header_selected(image, view, row), row


def test_clip_names_sit_inside_the_frame_above_the_waveform_and_read_when_selected(jack_engine, window, home):
    # Wide enough for the tone's waveform to reach past the clip's name.
    window.resize(*LARGE_SIZE)
    tone = write_tone_then_silence(os.path.join(home, "tone.wav"))
    dark_blue, red = (0, 0, 160), (255, 0, 0)
    for track, colour in (("a0", "ff0000a0"), ("a1", "ffff0000")):
        assert send(jack_engine, cmd="insertSongClip", track=track, pos=2, audioFile=tone, name="sine 440 Hz") == OK
        assert send(jack_engine, cmd="updateSongTrack", track=track, color=colour) == OK

    image = window.screenshot_when(lambda image: all(
        matches(image, clip_colour(c)).any() for c in (dark_blue, red)))
    view = song_view(image)
    x1, loud = view.x_of(2), view.x_of(4.5)

    def name_strip(image, track):
        row = view.row_top(SONG_ROW[track])
        return image[row + NAME_TOP:row + NAME_BOTTOM, x1 + 2:x1 + 80].astype(int)

    def white_text(strip):
        return int((strip.min(axis=-1) > 200).sum())

    def red_text(strip):
        return int(((strip[..., 0] > 200) & (strip[..., 1] < 90) & (strip[..., 2] < 90)).sum())

    # Both names are written in white inside the frame; where the tone sounds, the waveform
    # darkens the rows below the name and leaves the name's rows alone.
    image = window.screenshot_when(lambda image: white_text(name_strip(image, "a0")) > 30)
    save_for_viewing(image, "clip-names")
    for track, colour in (("a0", dark_blue), ("a1", red)):
        row = view.row_top(SONG_ROW[track])
        assert white_text(name_strip(image, track)) > 30, track
        assert matches(image[row + NAME_TOP:row + NAME_BOTTOM, loud], clip_colour(colour)).all(), track
        below = image[row + NAME_BOTTOM:row + ROW_HEIGHT - 2, loud]
        assert (~matches(below, clip_colour(colour), tolerance=10)).mean() > 0.5, track

    # A click selects the red clip: its frame turns red, its name stays white.
    row = view.row_top(SONG_ROW["a1"])
    window.click(x1 + 120, row + 40)
    image = window.screenshot_when(lambda image: matches(image[row + 30, x1:x1 + 2], RED, tolerance=10).all())
    save_for_viewing(image, "clip-name-selected")
    assert matches(image[row + 30, x1:x1 + 2], RED, tolerance=10).all()
    strip = name_strip(image, "a1")
    assert white_text(strip) > 30 and red_text(strip) == 0


def test_the_playhead_follows_playback_and_a_drag_moves_the_transport(jack_engine, tall_window):
    subscriber = jack_engine.subscriber()
    probe_y = VIEWPORT_TOP + SONG_ROW["click"] * ROW_PITCH + ROW_HEIGHT // 2

    def playhead_x():
        image = tall_window.screenshot()
        columns = playhead_columns(image, probe_y)
        assert columns, "no playhead"
        return image, columns[0]

    image = tall_window.screenshot_when(lambda image: playhead_columns(image, probe_y))
    view = song_view(image)
    idle_x = playhead_columns(image, probe_y)[0]

    assert send(jack_engine, cmd="songPlay", start=0, end=20) == OK
    await_notification(subscriber, "playbackStarted", "song")
    # The view repaints the line on a timer of its own, so it may still show where the song stood:
    # measure from the first picture that shows it playing. Each screenshot shows the line at some
    # moment while it is taken, which on a loaded machine can be long: the line moves at the
    # transport's pace between the two, give or take a repaint.
    tall_window.screenshot_when(lambda image: playhead_columns(image, probe_y)[:1] not in ([], [idle_x]))
    first_asked = time.monotonic()
    _, before = playhead_x()
    first_taken = time.monotonic()
    time.sleep(1.5)
    second_asked = time.monotonic()
    _, after = playhead_x()
    second_taken = time.monotonic()
    assert send(jack_engine, cmd="stop") == OK
    moved = (after - before) * view.seconds_per_pixel()
    least, most = second_asked - first_taken - 0.3, second_taken - first_asked + 0.3
    assert least < moved < most, (before, after, moved, least, most)

    # Drag the line to three quarters of the lane; the transport follows and says so in its "time"
    # notifications, and the line stays where it was dropped.
    await_notification(subscriber, "playbackStopped", "song")
    # A range played without looping returns to where the song stood before it: its start.
    image = tall_window.screenshot_when(lambda image: playhead_near(image, probe_y, view.x_of(-LEAD_IN)))
    assert playhead_near(image, probe_y, view.x_of(-LEAD_IN)), (playhead_columns(image, probe_y), view.x_of(-LEAD_IN))
    start_x = playhead_columns(image, probe_y)[0]
    target_x = view.lane_left + 3 * view.lane_width // 4
    tall_window.drag((start_x + 1, probe_y), (target_x, probe_y))
    wanted = view.seconds_at(target_x)
    text, _ = next_notification(
        subscriber, lambda n: "songPos" in n and abs(n["songPos"] - wanted) < 3 * view.seconds_per_pixel())
    image = tall_window.screenshot_when(lambda image: playhead_near(image, probe_y, target_x))
    save_for_viewing(image, "playhead-dragged")
    assert playhead_near(image, probe_y, target_x), (playhead_columns(image, probe_y), target_x, text)


def test_a_listener_take_grows_in_its_row_while_it_records(jack_engine, jack_server, tall_window):
    feed = InputFeed(jack_server)
    try:
        subscriber = jack_engine.subscriber()
        image = tall_window.screenshot_when(lambda image: matches(image, GREY).any())
        view = listener_view(image)
        y = view.row_top(LISTENER_ROW["audio"]) + ROW_HEIGHT - 3

        reply = json.loads(jack_engine.request('{"cmd":"listenerRecord","preroll":0}'))
        assert reply["result"] == "ok", reply
        text, _ = next_notification(subscriber, lambda n: n.get("msg") == "recordingStarted")
        # The notification gives edit time; the take's frame starts there.
        start_x = view.x_of(json.loads(text)["pos"] - LEAD_IN)

        def take_end(image):
            """The right end of the take's red fill that starts inside its frame, or None."""
            fill = [run for run in runs(matches(image[y], clip_colour(RED), tolerance=6))
                    if abs(run[0] - (start_x + 1)) <= 2]
            return fill[0][1] if fill else None

        first = take_end(tall_window.screenshot_when(lambda image: take_end(image) is not None))
        time.sleep(1.5)
        image = tall_window.screenshot()
        second = take_end(image)
        save_for_viewing(image, "take-growing")
        assert jack_engine.request('{"cmd":"stop"}') == OK
    finally:
        feed.close()

    assert first is not None and second is not None, (first, second, start_x)
    grown = (second - first) * view.seconds_per_pixel()
    assert 0.8 < grown < 3.5, (first, second, grown)


def button_square(image, row_top, index):
    """The header's button strip: 20 px squares from x 4, 2 px apart, in the order I, A, M, S,
    below the name line."""
    left, top = 4 + index * 22, row_top + 26
    return image[top:top + 20, left:left + 20]


def lit_red(square):
    """The share of a button drawn in its red on-colour."""
    pixels = square.astype(int)
    return ((pixels[..., 0] > 200) & (pixels[..., 1] < 90) & (pixels[..., 2] < 90)).mean()


def test_the_mute_button_follows_mute_set_by_command(jack_engine, tall_window):
    mute = 2
    image = tall_window.screenshot_when(lambda image: matches(image, GREY).any())
    row = song_view(image).row_top(SONG_ROW[0])
    assert lit_red(button_square(image, row, mute)) < 0.1

    for muted in (True, False):
        assert send(jack_engine, cmd="updateSongTrack", track=0, mute=muted) == OK
        image = tall_window.screenshot_when(
            lambda image: (lit_red(button_square(image, row, mute)) > 0.5) == muted)
        save_for_viewing(image, "muted" if muted else "unmuted")
        assert (lit_red(button_square(image, row, mute)) > 0.5) == muted
        # The track next to it keeps its own state.
        assert lit_red(button_square(image, row + ROW_PITCH, mute)) < 0.1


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
