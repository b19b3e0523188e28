"""Listener audio and song MIDI recordings through the running engine on a private JACK dummy
server: what is fed into the engine's inputs lands in the take without a gap, the replies and
notifications say where, and a take survives the engine ending under it."""

import json
import os
import re
import signal
import subprocess
import time

import pytest

from input_feed import InputFeed, fed_stretch, read_wav
from notification_wait import await_notification, next_notification

OK = '{"result": "ok"}'


@pytest.fixture
def feed(jack_engine, jack_server):
    feeder = InputFeed(jack_server)
    yield feeder
    feeder.close()


def start_listener_recording(engine, preroll):
    reply = json.loads(engine.request(json.dumps({"cmd": "listenerRecord", "preroll": preroll})))
    assert reply["result"] == "ok", reply
    return reply


@pytest.mark.parametrize("preroll, start_offset", [(0, 0.0), (2, 0.5)])
def test_a_listener_take_holds_the_fed_signal_without_a_gap(jack_engine, feed, preroll, start_offset):
    subscriber = jack_engine.subscriber()
    fed_before = feed.frames_fed
    xruns_before = feed.xruns
    started = time.monotonic()
    reply = start_listener_recording(jack_engine, preroll)
    assert reply["startOffset"] == pytest.approx(start_offset, abs=1e-9)
    assert len(reply["files"]) == 2
    assert all(os.path.basename(f).startswith("_Listener Audio_Take_") for f in reply["files"])

    time.sleep(preroll - start_offset + 1.5)
    assert jack_engine.request('{"cmd":"stop"}') == OK
    stopped = time.monotonic()
    fed_after = feed.frames_fed
    next_notification(subscriber, lambda m: m["msg"] == "recordingStopped" and m["context"] == "listener")

    for path in reply["files"]:
        take, rate = read_wav(path)
        assert rate == feed.sample_rate
        first, skipped = fed_stretch(take, feed.xruns > xruns_before)
        # The take holds frames that were fed while the engine recorded, and about as many as
        # the time from the punch-in to the stop (the pre-roll before it is not recorded), less
        # the cycles an xrun took from the engine.
        assert (first - fed_before) % 65536 < (fed_after - fed_before)
        expected = (stopped - started - (preroll - start_offset)) * rate
        assert abs(len(take) + skipped - expected) < 0.25 * rate, (len(take), skipped, expected)


def test_the_edge_cases_of_the_preroll_are_answered_in_order(jack_engine, feed):
    assert jack_engine.request('{"cmd":"listenerRecord","preroll":4.001}') == \
        '{"result": "error", "error":"tooLargePreroll"}'
    assert jack_engine.request('{"cmd":"listenerRecord","preroll":-0.5}') == \
        '{"result": "error", "error":"tooSmallPreroll"}'
    assert jack_engine.request('{"cmd":"listenerRecord","preroll":"x"}') == \
        '{"result": "error", "error":"badParam", "param":"preroll","value":"x"}'
    assert jack_engine.request('{"cmd":"songRecordMidi","track":"a0"}') == \
        '{"result": "error", "error":"missingParam","param":"track"}'
    assert jack_engine.request('{"cmd":"songRecordMidi","track":0}') == \
        '{"result": "error", "error":"endBeforeStart"}'
    assert jack_engine.request('{"cmd":"songRecordMidi","track":99,"end":4}') == \
        '{"result": "error", "error":"badTrack"}'

    subscriber = jack_engine.subscriber()
    reply = start_listener_recording(jack_engine, 4.0)
    assert reply["startOffset"] == pytest.approx(0.5)
    await_notification(subscriber, "recordingStarted", "listener")
    assert jack_engine.request('{"cmd":"listenerRecord"}') == '{"result": "error", "error":"alreadyRecording"}'
    assert jack_engine.request('{"cmd":"stop"}') == OK
    await_notification(subscriber, "recordingStopped", "listener")

    assert jack_engine.request('{"cmd":"songPlay","start":0,"end":5}') == OK
    await_notification(subscriber, "playbackStarted", "song")
    assert jack_engine.request('{"cmd":"listenerRecord"}') == '{"result": "error", "error":"alreadyPlaying"}'
    assert jack_engine.request('{"cmd":"stop"}') == OK


def test_song_midi_keeps_exactly_the_notes_played_inside_the_punch_range(jack_engine, feed):
    subscriber = jack_engine.subscriber()
    # Beats 0 to 4 at the song's 120 bpm: two seconds from the recording's start.
    assert jack_engine.request('{"cmd":"songRecordMidi","track":0,"start":0,"end":4}') == OK
    next_notification(subscriber, lambda m: m["msg"] == "recordingStarted" and m["context"] == "song")
    started = time.monotonic()

    def note(pitch, at, length):
        time.sleep(max(0.0, started + at - time.monotonic()))
        assert jack_engine.request(json.dumps({"cmd": "midi", "st": 144, "ch": 0, "d1": pitch, "d2": 100})) == OK
        time.sleep(length)
        assert jack_engine.request(json.dumps({"cmd": "midi", "st": 128, "ch": 0, "d1": pitch, "d2": 0})) == OK

    note(60, 0.5, 0.25)
    note(62, 1.0, 0.25)
    note(64, 2.5, 0.25)      # after the end of the punch range
    assert jack_engine.request('{"cmd":"stop"}') == OK

    text, _ = next_notification(subscriber, lambda m: m["msg"] in ("midiClip", "recordingStopped"))
    clip = json.loads(text)
    assert clip["msg"] == "midiClip", text
    # Beats with six decimals, like every other number of the notifications.
    assert re.fullmatch(r'\{"msg":"midiClip","clip":\[(\{"pos":\d+\.\d{6},"len":\d+\.\d{6},"f0":\d+,"vel":\d+\},?)+\]\}', text), text
    assert [n["f0"] for n in clip["clip"]] == [60, 62]
    # Beats from the start of the punch range; the notification of the start reaches the test a
    # little after the recording began, so the notes can only come later than asked, not earlier.
    for n, beat in zip(clip["clip"], [1.0, 2.0]):
        assert beat - 0.05 <= n["pos"] <= beat + 0.3, clip
        assert n["vel"] == 100
    stopped, _ = next_notification(subscriber, lambda m: m["msg"] == "recordingStopped")
    assert json.loads(stopped)["context"] == "song"


def check_take_survived(path, recorded_s, rate, xruns):
    take, file_rate = read_wav(path)
    assert file_rate == rate
    _, skipped = fed_stretch(take, xruns > 0)
    assert len(take) + skipped >= (recorded_s - 0.3) * rate, (len(take), skipped, recorded_s * rate)


def quit_by_request(engine):
    assert engine.request('{"cmd":"quit"}') == OK


def quit_by_signal(sig):
    return lambda engine: engine.process.send_signal(sig)


@pytest.mark.parametrize("ending", [quit_by_request, quit_by_signal(signal.SIGTERM), quit_by_signal(signal.SIGHUP)],
                         ids=["quit", "SIGTERM", "SIGHUP"])
def test_quitting_during_a_listener_recording_leaves_a_complete_take(jack_engine, feed, ending):
    subscriber = jack_engine.subscriber()
    reply = start_listener_recording(jack_engine, 0)
    await_notification(subscriber, "recordingStarted", "listener")
    time.sleep(1.5)
    ending(jack_engine)
    next_notification(subscriber, lambda m: m["msg"] == "quitting")
    assert jack_engine.wait(timeout=20) == 0
    assert reply["files"]
    for path in reply["files"]:
        check_take_survived(path, 1.5, feed.sample_rate, feed.xruns)


def test_the_parent_ending_during_a_listener_recording_leaves_a_complete_take(start_engine, jack_server, home):
    parent = subprocess.Popen(["sleep", "60"])
    try:
        engine = start_engine(["-f", str(parent.pid)], jack=True).wait_ready()
        feeder = InputFeed(jack_server)
        try:
            subscriber = engine.subscriber()
            reply = start_listener_recording(engine, 0)
            await_notification(subscriber, "recordingStarted", "listener")
            time.sleep(1.5)
            parent.kill()
            parent.wait()
            # The watch looks every 5 s; the recording runs on until the engine quits.
            assert engine.wait(timeout=10) == 0
            for path in reply["files"]:
                check_take_survived(path, 1.5, feeder.sample_rate, feeder.xruns)
        finally:
            feeder.close()
    finally:
        if parent.poll() is None:
            parent.kill()
            parent.wait()


def test_a_killed_engine_still_leaves_a_readable_take(jack_engine, feed):
    subscriber = jack_engine.subscriber()
    reply = start_listener_recording(jack_engine, 0)
    await_notification(subscriber, "recordingStarted", "listener")
    time.sleep(2.0)
    jack_engine.process.send_signal(signal.SIGKILL)
    jack_engine.wait(timeout=10)
    # The header is brought up to date every half second, so at most that much is not counted.
    for path in reply["files"]:
        check_take_survived(path, 1.0, feed.sample_rate, feed.xruns)
