"""The hidden main window: shown and hidden by command; the engine also runs without a display."""

import subprocess
import time



def xwininfo(display, *args):
    return subprocess.run(["xwininfo", "-display", display, *args],
                          capture_output=True, text=True, timeout=10).stdout


def map_state(display):
    """The map state of the engine's window as the X server reports it. The window's name is
    UTF-8, which xwininfo's -name search does not read, so it is found in the window tree."""
    for line in xwininfo(display, "-root", "-tree").splitlines():
        if '"Tembrel"' in line:
            window_id = line.split()[0]
            for info in xwininfo(display, "-id", window_id).splitlines():
                if "Map State:" in info:
                    return info.split(":", 1)[1].strip()
    return None


def wait_for_map_state(display, wanted, timeout=3.0):
    """X requests reach the server asynchronously, so the state is awaited."""
    deadline = time.monotonic() + timeout
    while True:
        state = map_state(display)
        if state == wanted or time.monotonic() > deadline:
            return state
        time.sleep(0.05)


def test_window_starts_hidden_and_follows_the_commands(display, engine):
    assert map_state(display) == "IsUnMapped"
    assert engine.request('{"cmd":"bringToFront"}') == '{"result": "ok"}'
    assert wait_for_map_state(display, "IsViewable") == "IsViewable"
    assert engine.request('{"cmd":"hide"}') == '{"result": "ok"}'
    assert wait_for_map_state(display, "IsUnMapped") == "IsUnMapped"


def test_the_engine_runs_without_a_display(start_engine):
    engine = start_engine(headless=True).wait_ready()
    assert engine.request('{"cmd":"bringToFront"}') == '{"result": "ok"}'
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'


def test_the_engine_runs_beside_a_private_jack_server(start_engine):
    engine = start_engine(jack=True).wait_ready()
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'
