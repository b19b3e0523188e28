"""The Plugins button of the engine's window opens the plugin list dialog, once, while the engine
keeps serving; a scan started in the dialog leaves the engine answering at once, from the press of
Scan on, even while a plugin hangs as it is loaded."""

import json
import os
import shutil
import subprocess
import time

import pytest

import conftest
from paced_requests import PacedRequests
from popup_menus import PopupMenus
from window_capture import EngineWindow, run_on, window_geometry

# LV2 test plugins that crash or hang while they are loaded, built with the hosting tests.
CRASHING_BUNDLE = os.path.join(os.path.dirname(conftest.BINARY), "..", "tests", "unit", "hosting",
                               "fixtures", "crashing-lv2", "tembrel-crashing.lv2")
HANGING_PLUGIN = "urn:tembrel:test:hang-on-load"


def xwininfo(display, *args):
    return subprocess.run(["xwininfo", "-display", display, *args],
                          capture_output=True, text=True, timeout=10).stdout


def windows_named(display, name):
    """Ids of the windows with this name, from the window tree (the names are UTF-8, which
    xwininfo's -name search does not read)."""
    return [line.split()[0] for line in xwininfo(display, "-root", "-tree").splitlines()
            if f'"{name}"' in line]


def viewable_windows_named(display, name):
    return [w for w in windows_named(display, name)
            if "IsViewable" in xwininfo(display, "-id", w)]


def wait_for(condition, timeout=5.0):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(0.05)


PLUGINS_BUTTON = (171, 15)


def test_the_plugins_button_opens_the_plugin_list_once(display, engine):
    assert engine.request('{"cmd":"bringToFront"}') == '{"result": "ok"}'
    window = EngineWindow(display)

    # The window is 800 pixels wide and its row of seven buttons 30 high; "Plugins" is the second.
    plugins_button = PLUGINS_BUTTON
    window.click(*plugins_button)
    dialogs = wait_for(lambda: viewable_windows_named(display, "Plugins"))
    assert len(dialogs) == 1

    # The dialog is modal: a second click on the button opens nothing more.
    window.click(*plugins_button)
    time.sleep(0.5)
    assert len(windows_named(display, "Plugins")) == 1

    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'


def scanner_children(engine):
    """The command lines of the engine's scanner processes."""
    listed = subprocess.run(["ps", "-o", "args=", "--ppid", str(engine.process.pid)],
                            capture_output=True, text=True, timeout=10).stdout
    return [line for line in listed.splitlines() if "plugin-scanner" in line]


def add_small_bundles(folder, count):
    """LV2 bundles of one plugin each, described by their manifest alone: as many as a well-stocked
    machine holds, so that looking through the folder takes a while. Their plugins sort before the
    test plugins, so the scan, which takes the plugins found from the end, reaches the one that
    hangs first."""
    for i in range(count):
        bundle = os.path.join(folder, "small-%04d.lv2" % i)
        os.makedirs(bundle)
        with open(os.path.join(bundle, "manifest.ttl"), "w") as f:
            f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                    "<urn:tembrel:small:%04d> a lv2:Plugin ; lv2:binary <small.so> ; rdfs:seeAlso <small.ttl> .\n" % i)


# Requests are answered within this long while a scan runs: "setSongPosition" is marshalled to the
# message thread, "echo" answered by the thread that receives the requests.
ANSWER_WITHIN_S = 0.1
PACED_REQUESTS = ['{"cmd":"setSongPosition","pos":%d}', '{"cmd":"echo"}']
EXPECTED_REPLY = {"setSongPosition": '{"result": "ok"}', "echo": '{"cmd":"echo"}'}
# Answers held up by a hiccup of this test process rather than by the engine: the requests are
# paced (see PacedRequests), so a hiccup here delays one or two, while a stall of the engine's
# message thread long enough to matter delays every request sent during it (one each 5 ms).
HICCUPS_ALLOWED = 2


def test_requests_are_answered_while_the_dialog_scans_a_plugin_that_hangs(display, start_engine, home):
    if not os.path.isdir(CRASHING_BUNDLE):
        pytest.skip("the crashing test plugins are not built")
    # The folder the dialog offers to scan is the one scanned last (kept in its settings file).
    lv2 = os.path.join(home, "lv2")
    shutil.copytree(CRASHING_BUNDLE, os.path.join(lv2, "tembrel-crashing.lv2"))
    add_small_bundles(lv2, 3000)
    config = os.path.join(home, ".config", "Tembrel")
    os.makedirs(config)
    with open(os.path.join(config, "Settings.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                f'  <VALUE name="lastPluginScanPath_LV2" val="{lv2}"/>\n</PROPERTIES>\n')

    engine = start_engine().wait_ready()
    assert engine.request('{"cmd":"bringToFront"}') == '{"result": "ok"}'
    EngineWindow(display).click(*PLUGINS_BUTTON)
    dialog = wait_for(lambda: viewable_windows_named(display, "Plugins"))
    assert dialog, "the plugin list did not open"

    # "Options..." at the dialog's bottom left opens its menu; its last entry is "Scan for new or
    # updated LV2 plug-ins", which the Up key reaches first. Return then starts the scan of the
    # folder the chooser offers.
    x, y, width, height = window_geometry(display, dialog[0])
    menus = PopupMenus(display)
    known_menus = menus.open_ids()
    run_on(display, "xdotool", "mousemove", str(x + 30), str(y + height - 14), "click", "1")
    menus.wait_for_new_level(known_menus)
    run_on(display, "xdotool", "key", "Up", "Return")
    chooser = wait_for(lambda: viewable_windows_named(display, "Select folders to scan..."))
    assert chooser, "the folder chooser did not open"

    # From before Scan is pressed, through looking at the folder's bundles, until the scanner has
    # waited a while for the plugin that hangs (it gives up only after 30 s).
    requests = PacedRequests(engine, lambda i: PACED_REQUESTS[0] % (i % 100) if i % 2 == 0 else PACED_REQUESTS[1])
    try:
        time.sleep(0.2)
        pressed = time.monotonic()
        run_on(display, "xdotool", "key", "Return")
        assert wait_for(lambda: viewable_windows_named(display, "Scanning for plug-ins...")), "no scan started"
        hanging = wait_for(lambda: [c for c in scanner_children(engine) if HANGING_PLUGIN in c], timeout=20)
        assert hanging, "the scan never reached the plugin that hangs: %s" % scanner_children(engine)
        hang_seen = time.monotonic()
        time.sleep(2.0)
    finally:
        requests.stop()

    answers = requests.answers
    assert not requests.unanswered, "%d requests got no answer" % len(requests.unanswered)
    wrong = [(a.request, a.reply) for a in answers if a.reply != EXPECTED_REPLY[json.loads(a.request)["cmd"]]]
    assert not wrong, wrong[:5]
    assert answers[0].sent < pressed and answers[-1].sent > hang_seen + 1.5

    seconds = sorted(a.seconds for a in answers)
    slow = ["%.0f ms at %+.2f s" % (a.seconds * 1000, a.sent - pressed) for a in answers if a.seconds > ANSWER_WITHIN_S]
    assert len(slow) <= HICCUPS_ALLOWED, "%d of %d answers slower than %.0f ms (median %.1f ms): %s" % (
        len(slow), len(answers), ANSWER_WITHIN_S * 1000, seconds[len(seconds) // 2] * 1000, ", ".join(slow[:20]))

    assert [c for c in scanner_children(engine) if HANGING_PLUGIN in c], "the plugin stopped hanging too soon"
