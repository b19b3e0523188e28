"""Play, position and record requests with positions far outside any edit: each is answered and
held to the edit's 48-hour limits (or refused), and the engine goes on playing."""

import json
import time

import pytest

from notification_wait import await_notification
from output_capture import OutputCapture, rms

OK = '{"result": "ok"}'

EXTREMES = [796014, 1e15, -1e15, 1.9e14, 1e308, -1e308, 1.7976931348623157e308, -1.7976931348623157e308,
            2147483647, -2147483648, 2147483648, 9223372036854775807, -9223372036854775808,
            18446744073709551615, 4.9e-324, 172800, -172800]
UNITS = [None, "s", "ms", "b", "beats"]


def position(value, unit):
    return value if unit is None else [value, unit]


def requests_for(value, unit):
    p = position(value, unit)
    near = position(1, unit)
    return [
        {"cmd": "listenerPlay", "start": p, "end": p},
        {"cmd": "listenerPlay", "start": near, "end": p},
        {"cmd": "listenerPlay", "start": p, "end": near, "loop": True},
        {"cmd": "songPlay", "start": near, "end": p},
        {"cmd": "songPlay", "start": p, "end": p, "loop": True},
        {"cmd": "setSongPosition", "pos": p},
        {"cmd": "setListenerPosition", "pos": p},
        {"cmd": "listenerRecord", "preRoll": p, "punchIn": p, "start": p, "end": p},
        {"cmd": "songRecordMidi", "track": 0, "start": p, "end": p, "preRoll": p},
    ]


@pytest.fixture
def jack_engine(start_engine):
    return start_engine(jack=True).wait_ready()


def assert_alive(engine):
    assert engine.process.poll() is None
    assert engine.request('{"cmd":"echo","alive":true}') == '{"cmd":"echo","alive":true}'


@pytest.mark.parametrize("command", ["listenerPlay", "songPlay"])
def test_the_request_that_crashed_the_engine_is_held_to_the_edit(jack_engine, command):
    subscriber = jack_engine.subscriber()
    assert jack_engine.request(json.dumps({"cmd": command, "start": 796014, "end": 1e15})) == OK
    # Held to the edit's end, the range starts there and the audio thread meets its end at once.
    context = "song" if command == "songPlay" else "listener"
    await_notification(subscriber, "playbackStarted", context)
    await_notification(subscriber, "playbackStopped", context)
    assert_alive(jack_engine)
    assert jack_engine.request('{"cmd":"stop"}') == OK


def test_every_extreme_position_in_every_unit_is_answered_and_the_engine_plays_on(jack_engine, jack_server):
    for value in EXTREMES:
        for unit in UNITS:
            for request in requests_for(value, unit):
                reply = jack_engine.request(json.dumps(request))
                parsed = json.loads(reply)   # always a whole JSON reply
                assert parsed["result"] in ("ok", "error"), (request, reply)
            # Let a few audio blocks run over whatever was started.
            time.sleep(0.03)
            assert jack_engine.process.poll() is None, (value, unit)
        assert_alive(jack_engine)

    assert jack_engine.request('{"cmd":"stop"}') == OK

    # Sound still comes: a test note through the listener after all of it (the song played last,
    # so the listener is started again first).
    assert jack_engine.request('{"cmd":"listenerPlay","start":0,"end":30}') == OK
    capture = OutputCapture(jack_server)
    try:
        assert jack_engine.request('{"cmd":"noteOn","tone":69,"channel":0}') == OK
        signal = capture.record(1.0)
        assert rms(signal[capture.sample_rate // 10:]) > 0.001
        assert jack_engine.request('{"cmd":"noteOff","tone":69,"channel":0}') == OK
    finally:
        capture.close()


def test_positions_beyond_the_edit_read_back_at_its_limits(jack_engine):
    subscriber = jack_engine.subscriber()
    assert jack_engine.request('{"cmd":"setListenerPosition","pos":1e308}') == OK
    assert jack_engine.request('{"cmd":"setListenerPosition","pos":-1e308}') == OK
    assert jack_engine.request('{"cmd":"songPlay","start":[1e308,"beats"],"end":[1e308,"beats"]}') == OK
    await_notification(subscriber, "playbackStopped", "song")
    # Times in notifications stay finite numbers within the edit.
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        message = json.loads(subscriber.recv().decode())
        if message.get("msg") == "time":
            for key in ("songPos", "listenerPos"):
                if key in message:
                    assert -172800 - 4 <= float(message[key]) <= 172800, message
            break
    assert_alive(jack_engine)
