"""The Plugins button of the engine's window opens the plugin list dialog, once, while the engine
keeps serving."""

import os
import subprocess
import time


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


def upper_left(display, window_id):
    info = xwininfo(display, "-id", window_id)
    x = int(info.split("Absolute upper-left X:")[1].split()[0])
    y = int(info.split("Absolute upper-left Y:")[1].split()[0])
    return x, y


def click(display, x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.2", "click", "1"],
                   env={**os.environ, "DISPLAY": display}, check=True, timeout=10)


def test_the_plugins_button_opens_the_plugin_list_once(display, engine):
    assert engine.request('{"cmd":"bringToFront"}') == '{"result": "ok"}'
    main = wait_for(lambda: viewable_windows_named(display, "Tembrel"))
    assert main, "the engine's window did not show"
    x, y = upper_left(display, main[0])

    # The window is 800 pixels wide and its row of seven buttons 30 high; "Plugins" is the second.
    plugins_button = (x + 171, y + 15)
    click(display, *plugins_button)
    dialogs = wait_for(lambda: viewable_windows_named(display, "Plugins"))
    assert len(dialogs) == 1

    # The dialog is modal: a second click on the button opens nothing more.
    click(display, *plugins_button)
    time.sleep(0.5)
    assert len(windows_named(display, "Plugins")) == 1

    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'
