"""Playback, positions, contexts and injected notes, heard and seen through the running engine on a
private JACK dummy server."""

import json
import re
import time

import pytest
import zmq

from notification_wait import next_notification
from output_capture import rms, strongest_frequency

OK = '{"result": "ok"}'


def is_full_time(message):
    return message["msg"] == "time" and "songPos" in message


def play_note(engine, capture, tone, seconds=1.0):
    assert engine.request(json.dumps({"cmd": "noteOn", "tone": tone, "channel": 0})) == OK
    signal = capture.record(seconds)
    # The attack is left out of the pitch measurement.
    return signal[capture.sample_rate // 10:]


def stop_note(engine, tone):
    assert engine.request(json.dumps({"cmd": "noteOff", "tone": tone, "channel": 0})) == OK


def test_notes_sound_at_their_tone_through_the_listener_and_stop_on_note_off(jack_engine, capture):
    measured = {}
    for tone in (60, 60.5):
        sounding = play_note(jack_engine, capture, tone)
        measured[tone] = strongest_frequency(sounding, capture.sample_rate, 200, 400)
        expected = 440.0 * 2 ** ((tone - 69) / 12)
        assert measured[tone] == pytest.approx(expected, rel=0.005), tone

        stop_note(jack_engine, tone)
        time.sleep(0.3)
        released = capture.record(0.5)
        assert rms(released) < 0.05 * rms(sounding), tone
        time.sleep(0.3)

    # A quarter tone above 60, not the semitone of key 61 that carries it.
    assert measured[60.5] / measured[60] == pytest.approx(2 ** (1 / 24), rel=0.002)


def test_a_paused_listener_is_silent_until_it_is_resumed(jack_engine, capture):
    assert jack_engine.request('{"cmd":"pauseContext","context":"listener"}') == OK
    assert rms(play_note(jack_engine, capture, 64, 0.6)) < 1e-4
    stop_note(jack_engine, 64)

    assert jack_engine.request('{"cmd":"resumeContext","context":"listener"}') == OK
    assert rms(play_note(jack_engine, capture, 64, 0.6)) > 0.01
    stop_note(jack_engine, 64)


def test_a_song_range_plays_once_with_its_start_and_stop_notifications(jack_engine):
    subscriber = jack_engine.subscriber()
    assert jack_engine.request('{"cmd":"songPlay","start":1,"end":2}') == OK

    short_time, _ = next_notification(subscriber, lambda m: m["msg"] == "time" and "songPos" not in m)
    assert re.fullmatch(r'\{"msg":"time","time":\d+\.\d{6},"pos":1\.000000\}', short_time)
    # Sent by the same call right after the short time; nothing of the message thread between.
    assert subscriber.recv().decode() == '{"msg":"playbackStarted","context":"song","pos":1.000000}'

    stopped, seen = next_notification(subscriber, lambda m: m["msg"] == "playbackStopped")
    assert stopped == '{"msg":"playbackStopped","context":"song"}'
    playing_positions = [json.loads(t)["songPos"] for t in seen if is_full_time(json.loads(t))]
    assert all(1.0 <= p <= 2.05 for p in playing_positions), playing_positions

    # Played once and put back where it stood before.
    after, _ = next_notification(subscriber, is_full_time)
    assert json.loads(after)["songPos"] == -4.0
    assert jack_engine.request('{"cmd":"playing?"}') == '{"result": false}'


def test_a_looping_range_repeats_until_stopped(jack_engine):
    subscriber = jack_engine.subscriber()
    assert jack_engine.request('{"cmd":"songPlay","start":[0,"s"],"end":1.2,"loop":true}') == OK
    next_notification(subscriber, lambda m: m["msg"] == "playbackStarted")

    positions = []
    deadline = time.monotonic() + 3.5
    while time.monotonic() < deadline:
        message = json.loads(subscriber.recv().decode())
        assert message["msg"] != "playbackStopped"
        if is_full_time(message):
            positions.append(message["songPos"])

    assert all(-0.01 <= p <= 1.25 for p in positions), positions
    assert any(b < a for a, b in zip(positions, positions[1:])), positions

    assert jack_engine.request('{"cmd":"stop"}') == OK
    stopped, _ = next_notification(subscriber, lambda m: m["msg"] == "playbackStopped")
    assert stopped == '{"msg":"playbackStopped","context":"song"}'


@pytest.mark.parametrize("request_text", [
    '{"cmd":"songPlay","start":2,"end":2,"loop":true}',
    '{"cmd":"songPlay","start":[2,"s"],"end":[2.005,"s"],"loop":true}',
    '{"cmd":"listenerPlay","start":1,"end":1.009,"loop":true}',
])
def test_a_loop_too_short_to_play_is_refused_with_a_warning_and_nothing_starts(jack_engine, request_text):
    subscriber = jack_engine.subscriber()
    assert jack_engine.request(request_text) == OK
    warning, seen = next_notification(subscriber, lambda m: m["msg"] == "message")
    assert json.loads(warning)["level"] == "warning"

    # Everything published until a while after the warning: no start and no stop among it.
    subscriber.setsockopt(zmq.RCVTIMEO, 100)
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:
        try:
            seen.append(subscriber.recv().decode())
        except zmq.Again:
            pass
    kinds = [json.loads(t)["msg"] for t in seen]
    assert "playbackStarted" not in kinds and "playbackStopped" not in kinds, kinds
    assert jack_engine.request('{"cmd":"playing?"}') == '{"result": false}'


@pytest.mark.parametrize("command, pos, key, expected", [
    # The song runs at 120 bpm, the listener at 60 bpm; a bare number is in beats for the song
    # and in seconds for the listener.
    ("setSongPosition", 3, "songPos", "1.500000"),
    ("setSongPosition", [8, "beats"], "songPos", "4.000000"),
    ("setSongPosition", [2.5, "s"], "songPos", "2.500000"),
    ("setSongPosition", [1500, "ms"], "songPos", "1.500000"),
    ("setListenerPosition", 3, "listenerPos", "3.000000"),
    ("setListenerPosition", [2, "b"], "listenerPos", "2.000000"),
    ("setListenerPosition", [250, "ms"], "listenerPos", "0.250000"),
], ids=lambda v: json.dumps(v) if isinstance(v, list) else str(v))
def test_positions_land_where_their_units_say(jack_engine, command, pos, key, expected):
    subscriber = jack_engine.subscriber()
    assert jack_engine.request(json.dumps({"cmd": command, "pos": pos})) == OK
    pattern = re.compile(r'"' + key + '":' + re.escape(expected) + r'[,}]')
    text, _ = next_notification(subscriber, lambda m: is_full_time(m) and m[key] == float(expected))
    assert pattern.search(text), text


def test_injected_midi_is_echoed_as_from_the_virtual_device_only_when_asked(jack_engine):
    subscriber = jack_engine.subscriber()
    assert jack_engine.request('{"cmd":"midi","st":144,"ch":0,"d1":60,"d2":100}') == OK
    assert jack_engine.request('{"cmd":"midi","data":[1681654416],"publish":true}') == OK

    echo, seen = next_notification(subscriber, lambda m: m["msg"] == "midi")
    assert re.fullmatch(r'\{"msg":"midi","time":\d+\.\d{6},"device":"virtual","data":1681654416,'
                        r'"st":144,"ch":2,"d1":60,"d2":100\}', echo), echo

    assert jack_engine.request('{"cmd":"noteOn","tone":61.5,"channel":1,"publish":true}') == OK
    echoes = [json.loads(next_notification(subscriber, lambda m: m["msg"] == "midi")[0]) for _ in range(3)]
    assert [(m["st"], m["ch"], m["d1"]) for m in echoes] == [(240, 0, 126), (144, 1, 62), (240, 0, 126)]
    assert len({m["time"] for m in echoes}) == 1
    assert jack_engine.request('{"cmd":"noteOff","tone":61.5,"channel":1}') == OK
