"""What docs/protocol.md says about the clock of the notifications, positions, ranged play, latency,
the input level and where takes are written, measured on the real engine."""

import json
import os
import re
import time

import pytest

from input_feed import InputFeed
from notification_wait import next_notification

OK = '{"result": "ok"}'


def time_notification(subscriber):
    text, _ = next_notification(subscriber, lambda m: m["msg"] == "time" and "songPos" in m)
    return text, json.loads(text)


def test_time_counts_seconds_since_boot_and_an_idle_song_stands_at_minus_four(engine):
    subscriber = engine.subscriber()
    text, notification = time_notification(subscriber)
    # The monotonic clock of this machine, which counts from its start, not the wall clock.
    assert abs(notification["time"] - time.monotonic()) < 5.0, text
    assert abs(notification["time"] - time.time()) > 1e6, text
    assert re.search(r'"songPos":-4\.000000,', text), text
    assert re.search(r'"listenerPos":-4\.000000}$', text), text


def test_a_ranged_play_returns_to_the_position_before_it(jack_engine):
    subscriber = jack_engine.subscriber()
    assert jack_engine.request('{"cmd":"setSongPosition","pos":[3,"s"]}') == OK
    assert jack_engine.request('{"cmd":"songPlay","start":0,"end":0.5}') == OK
    next_notification(subscriber, lambda m: m["msg"] == "playbackStarted" and m["context"] == "song")
    next_notification(subscriber, lambda m: m["msg"] == "playbackStopped" and m["context"] == "song")
    text, _ = next_notification(subscriber, lambda m: m["msg"] == "time" and "songPos" in m)
    assert '"songPos":3.000000' in text, text

    # A looping range stays where it is stopped.
    assert jack_engine.request('{"cmd":"songPlay","start":0,"end":20,"loop":true}') == OK
    next_notification(subscriber, lambda m: m["msg"] == "playbackStarted")
    next_notification(subscriber, lambda m: m["msg"] == "time" and "songPos" in m and m["songPos"] > 0.2)
    assert jack_engine.request('{"cmd":"stop"}') == OK
    next_notification(subscriber, lambda m: m["msg"] == "playbackStopped")
    _, stopped = time_notification(subscriber)
    assert 0.2 < stopped["songPos"] < 20, stopped


def test_latency_is_whole_samples_and_the_input_level_follows_the_input(jack_engine, jack_server):
    devices = json.loads(jack_engine.request('{"cmd":"devices"}'))["result"]
    assert isinstance(devices["currentLatency"], int) and 0 <= devices["currentLatency"] <= 4 * 512, devices

    subscriber = jack_engine.subscriber()
    assert jack_engine.request('{"cmd":"followInputLevel","interval":50}') == OK
    silent = [json.loads(next_notification(subscriber, lambda m: m["msg"] == "inputLevel")[0])["level"] for _ in range(3)]
    assert max(silent) < 0.01, silent

    # The feed is a sawtooth from -0.5 to 0.5 on both channels, whose peak level is 0.5 per input
    # device; the meter holds each peak and lets it fall by a factor of 10 in about 0.6 s.
    feed = InputFeed(jack_server)
    try:
        next_notification(subscriber, lambda m: m["msg"] == "inputLevel" and m["level"] > 0.1)
        peak, deadline = 0.0, time.monotonic() + 3.0
        while time.monotonic() < deadline:
            text, _ = next_notification(subscriber, lambda m: m["msg"] == "inputLevel")
            peak = max(peak, json.loads(text)["level"])
    finally:
        feed.close()
    assert jack_engine.request('{"cmd":"followInputLevel","interval":0}') == OK
    inputs = round(peak / 0.5)
    assert inputs >= 1 and peak / inputs == pytest.approx(0.5, abs=0.02), peak


def test_takes_are_written_into_the_data_folder(jack_engine, jack_server, home):
    feed = InputFeed(jack_server)
    try:
        subscriber = jack_engine.subscriber()
        reply = json.loads(jack_engine.request('{"cmd":"listenerRecord"}'))
        assert reply["result"] == "ok", reply
        next_notification(subscriber, lambda m: m["msg"] == "recordingStarted")
        time.sleep(1.0)
        assert jack_engine.request('{"cmd":"stop"}') == OK
        next_notification(subscriber, lambda m: m["msg"] == "recordingStopped")
    finally:
        feed.close()
    folder = os.path.join(home, ".config", "Tembrel")
    assert reply["files"] and all(os.path.dirname(f) == folder for f in reply["files"]), reply
    assert [os.path.basename(f) for f in reply["files"]][0] == "_Listener Audio_Take_1.wav", reply
    assert all(os.path.getsize(f) > 44 for f in reply["files"]), (reply, os.listdir(folder))
