"""The plugin menu of the shown window on a screen of 1280 x 720 pixels, used with the pointer as a
person uses it: the master row's "+" puts a plugin on the master that the bounce then carries, and
deleting it restores the bounce; and every plugin of a maker with 130 of them is reached without
scrolling."""

import json
import os
import xml.sax.saxutils

import numpy as np
import pytest

from conftest import start_xvfb, stop_xvfb
from edit_views import FOOTER_WIDTH, GREY, SCROLL_BAR_WIDTH, SONG_ROW, song_view
from input_feed import read_wav
from output_capture import rms
from popup_menus import BORDER, ENTRY_HEIGHT, PopupMenus
from wav_files import RATE, sine_wav
from window_capture import EngineWindow, matches, save_for_viewing, screen_screenshot, screen_size

OK = '{"result": "ok"}'
SCREEN = (1280, 720)
WINDOW_SIZE = (1000, 640)
# The most entries one menu level may hold to fit the screen.
MAX_ENTRIES = 24

# The master row's footer: the "+" and the first plugin button, 21 px squares 4 and 31 px from
# its left, 14 px from the row's top.
PLUS_LEFT, FIRST_BUTTON_LEFT, BUTTON_TOP, BUTTON_SIZE = 4, 31, 14, 21


@pytest.fixture(scope="module")
def display():
    """A private X server whose screen is 1280 x 720."""
    xvfb, name = start_xvfb("-screen", "0", "%dx%dx24" % SCREEN)
    yield name
    stop_xvfb(xvfb)


def send(engine, **request):
    return engine.request(json.dumps(request))


def show_window(engine, display):
    assert engine.request('{"cmd":"bringToFront"}') == OK
    window = EngineWindow(display)
    window.resize(*WINDOW_SIZE)
    return window


class MasterFooter:
    """The master row's footer in the window, found from a screenshot."""

    def __init__(self, image):
        view = song_view(image)
        self.left = view.width - FOOTER_WIDTH
        self.top = view.row_top(SONG_ROW["master"])

    def plus(self):
        return self.left + PLUS_LEFT + BUTTON_SIZE // 2, self.top + BUTTON_TOP + BUTTON_SIZE // 2

    def first_button(self):
        return self.left + FIRST_BUTTON_LEFT + BUTTON_SIZE // 2, self.top + BUTTON_TOP + BUTTON_SIZE // 2

    def button_shown(self, image, left):
        """A button is drawn over the footer's grey at its corner (away from its letter)."""
        x, y = self.left + left + 3, self.top + BUTTON_TOP + 3
        return not matches(image[y, x], GREY, tolerance=6)

    def first_button_shown(self, image):
        return self.button_shown(image, FIRST_BUTTON_LEFT)


def find_master_footer(window):
    """The master row's footer once the window shows its "+" where the layout puts it: right after
    a resize the window may still show its content at the old size. The song view ends where its
    vertical scroll bar begins."""
    def footer_of(image):
        try:
            footer = MasterFooter(image)
        except AssertionError:   # no row drawn yet
            return None
        return footer if footer.left + FOOTER_WIDTH + SCROLL_BAR_WIDTH == image.shape[1] and footer.button_shown(image, PLUS_LEFT) else None

    image = window.screenshot_when(lambda image: footer_of(image) is not None)
    footer = footer_of(image)
    assert footer is not None, "the master row's \"+\" is not shown"
    return footer


def test_the_master_plus_puts_a_plugin_on_the_master_that_the_bounce_carries_until_deleted(
        start_engine, display, home):
    engine = start_engine(jack=True).wait_ready()
    assert screen_size(display) == SCREEN
    folder = os.path.join(home, "bounces")
    os.makedirs(folder)
    tone = os.path.join(home, "high.wav")
    sine_wav(tone, 12000.0, 2.0)
    assert send(engine, cmd="insertSongClip", track="a0", pos=1.0, audioFile=tone) == OK

    def bounced_level(name):
        path = os.path.join(folder, name)
        assert send(engine, cmd="bounce", file=path) == OK
        signal, rate = read_wav(path)
        assert rate == RATE
        return rms(signal[int(1.2 * rate):int(2.8 * rate)])

    bare = bounced_level("bare.wav")
    assert bare > 0.05

    window = show_window(engine, display)
    footer = find_master_footer(window)
    menus = PopupMenus(display)

    # "+" of the master row, "Builtin Plugins", "Low/High-Pass Filter" (a 4 kHz low-pass).
    window.click(*footer.plus())
    top = menus.wait_for_new_level(set())
    built_in = menus.open_sub_menu(top, 1)
    assert built_in.num_entries == 20
    save_for_viewing(screen_screenshot(display), "master-plus-menu")
    menus.choose(built_in, 9)

    image = window.screenshot_when(footer.first_button_shown)
    save_for_viewing(image, "master-plugin-button")
    assert footer.first_button_shown(image)

    # The 12 kHz tone now goes through the filter on the master: about 19 dB less.
    filtered = bounced_level("filtered.wav")
    assert filtered < 0.25 * bare, (filtered, bare)

    # A right click on its button offers "Delete"; after it the bounce is as before.
    window.click(*footer.first_button(), button=3)
    menus.choose(menus.wait_for_new_level(set()), 0)
    image = window.screenshot_when(lambda image: not footer.first_button_shown(image))
    assert not footer.first_button_shown(image)
    assert bounced_level("restored.wav") == pytest.approx(bare, rel=0.01)


def known_list_of_one_maker(maker, count):
    """A known-plugin list as a scan writes it, of one maker's plugins."""
    words = ["Compressor", "Equalizer", "Gate", "Limiter", "Delay", "Filter", "Analyzer", "Crossover",
             "Expander", "Trigger", "Mixer", "Oscillator", "Sampler", "Surge"]
    layouts = ["Mono", "Stereo", "LeftRight", "MidSide", "x8 Stereo", "x16 Mono", "x32 LeftRight", "x12",
               "x24", "Sidechain Stereo"]
    entries = []
    for i in range(count):
        name = "%s %s %s" % (maker, words[i % len(words)], layouts[i // len(words)])
        entries.append('  <PLUGIN name=%s format="LV2" category="Plugin" manufacturer=%s version="" '
                       'file="urn:tembrel:many:%d" uniqueId="%x" isInstrument="0" fileTime="0" '
                       'infoUpdateTime="0" numInputs="2" numOutputs="2" isShell="0" '
                       'hasARAExtension="0" uid="%x"/>'
                       % (xml.sax.saxutils.quoteattr(name), xml.sax.saxutils.quoteattr(maker), i, 0x1000 + i, 0x1000 + i))
    return '<?xml version="1.0" encoding="UTF-8"?>\n<KNOWNPLUGINS>\n%s\n</KNOWNPLUGINS>\n' % "\n".join(entries)


def entry_lit(image, level, index):
    """Whether an entry is drawn highlighted: its left margin (left of the text) differs from the
    same margin of an entry that is not."""
    x = level.x + 6
    top, bottom = level.entry_rows(index)
    other_top, other_bottom = level.entry_rows(0 if index else 1)
    lit = image[top + 4:bottom - 4, x].astype(int).mean(axis=0)
    plain = image[other_top + 4:other_bottom - 4, x].astype(int).mean(axis=0)
    return np.abs(lit - plain).max() > 30


def test_every_plugin_of_a_maker_with_130_is_reached_on_the_screen_without_scrolling(start_engine, display, home):
    config = os.path.join(home, ".config", "Tembrel")
    os.makedirs(config)
    with open(os.path.join(config, "knownPluginList.xml"), "w") as f:
        f.write(known_list_of_one_maker("LSP", 130))
    engine = start_engine().wait_ready()
    window = show_window(engine, display)
    footer = find_master_footer(window)
    menus = PopupMenus(display)

    window.click(*footer.plus())
    top = menus.wait_for_new_level(set())
    assert top.num_entries == 4   # "Tembrel", "Builtin Plugins", "Plugin Racks", "LSP"
    maker = menus.open_sub_menu(top, 3)
    assert 6 <= maker.num_entries <= MAX_ENTRIES

    reached = 0
    for index in range(maker.num_entries):
        run = menus.open_sub_menu(maker, index)
        # The whole level is on the screen, every entry of it shown (no scroll arrows: the window
        # is exactly as high as its entries).
        assert run.x >= 0 and run.y >= 0, (run.x, run.y)
        assert run.x + run.width <= SCREEN[0] and run.y + run.height <= SCREEN[1], (run.x, run.y, run.width, run.height)
        assert (run.height - 2 * BORDER) % ENTRY_HEIGHT == 0, run.height
        assert 0 < run.num_entries <= MAX_ENTRIES

        # The pointer reaches its last entry, which lights up.
        last = run.num_entries - 1
        menus.point_at(*run.entry_centre(last))
        image = screen_screenshot(display)
        if index in (0, maker.num_entries - 1):
            save_for_viewing(image, "menu-of-130-run-%d" % index)
        assert entry_lit(image, run, last), index
        reached += run.num_entries

    assert reached == 130
    menus.close_all()
