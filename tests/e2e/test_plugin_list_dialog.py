"""The Plugins button of the engine's window opens the plugin list dialog, once, while the engine
keeps serving."""

import subprocess
import time

from window_capture import EngineWindow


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


def test_the_plugins_button_opens_the_plugin_list_once(display, engine):
    assert engine.request('{"cmd":"bringToFront"}') == '{"result": "ok"}'
    window = EngineWindow(display)

    # The window is 800 pixels wide and its row of seven buttons 30 high; "Plugins" is the second.
    plugins_button = (171, 15)
    window.click(*plugins_button)
    dialogs = wait_for(lambda: viewable_windows_named(display, "Plugins"))
    assert len(dialogs) == 1

    # The dialog is modal: a second click on the button opens nothing more.
    window.click(*plugins_button)
    time.sleep(0.5)
    assert len(windows_named(display, "Plugins")) == 1

    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'
