"""Plays drum notes through the engine at chosen intervals and finds where each one begins in the
captured output, to compare the intervals at which they sound with those at which they arrived (the
engine's own arrival stamps, read from the "midi" notifications of the notes)."""

import json
import time

import numpy as np

DRUM_CHANNEL = 9
VELOCITY = 110
# Keys of the General MIDI drum kit that no other key cuts off (the hi-hats, whistles, guiros,
# cuicas and triangles cut each other).
CANDIDATE_KEYS = [k for k in range(35, 82) if k not in (42, 44, 46, 71, 72, 73, 74, 78, 79, 80, 81)]
# The synthesiser's output is exactly zero where nothing sounds; a note's first samples are tiny.
AUDIBLE = 1e-9
# A note has faded once it stays 60 dB below its peak.
FADED_BELOW_PEAK = 1e-3


def packed_note_on(key):
    return 0x90 + (DRUM_CHANNEL << 8) + (key << 16) + (VELOCITY << 24)


def send_note(engine, key):
    reply = engine.request(json.dumps({"cmd": "midi", "data": packed_note_on(key), "publish": True}))
    assert json.loads(reply) == {"result": "ok"}, reply


def record_while(capture, action, tail_seconds):
    capture.start()
    try:
        action()
        time.sleep(tail_seconds)
    finally:
        signal = capture.stop()
    return signal


def first_sound(signal, start=0):
    loud = np.nonzero(np.abs(signal[start:]) > AUDIBLE)[0]
    return start + int(loud[0]) if len(loud) else None


def sound_length(signal, onset):
    sound = np.abs(signal[onset:])
    loud = np.nonzero(sound > FADED_BELOW_PEAK * sound.max())[0]
    return int(loud[-1]) + 1 if len(loud) else 0


class Template:
    """A key's sound on its own, from its first audible sample until it has faded."""

    def __init__(self, sound):
        self.sound = sound


def shortest_templates(templates, count):
    """The `count` keys whose sounds are shortest."""
    return sorted(templates, key=lambda k: len(templates[k].sound))[:count]


def record_templates(engine, capture, max_seconds, wanted, keys=CANDIDATE_KEYS):
    """{key: Template} for up to `wanted` keys that fade within max_seconds."""
    templates = {}
    limit = int(max_seconds * capture.sample_rate)
    for key in keys:
        if len(templates) >= wanted:
            break
        signal = record_while(capture, lambda: send_note(engine, key), max_seconds + 0.3)
        onset = first_sound(signal)
        if onset is None:
            continue
        length = sound_length(signal, onset)
        if 0 < length <= limit and onset + length < len(signal):
            templates[key] = Template(signal[onset:onset + length].astype(np.float64))
    return templates


def collect_stamps(subscriber, count, timeout=5.0):
    """The arrival stamps of the next `count` echoed notes, in order."""
    stamps = []
    deadline = time.monotonic() + timeout
    while len(stamps) < count and time.monotonic() < deadline:
        try:
            message = json.loads(subscriber.recv().decode())
        except Exception:
            continue
        if message.get("msg") == "midi" and message.get("st") == 0x90:
            stamps.append(float(message["time"]))
    assert len(stamps) == count, f"{len(stamps)} of {count} notes echoed"
    return stamps


def play_train(engine, capture, subscriber, keys, gaps, tail_seconds=0.4):
    """Sends keys[i] gaps[i-1] seconds after keys[i-1] (as closely as the requests allow); returns
    the captured signal, the engine's arrival stamps and the client's send times."""
    sent = []

    def send_all():
        due = time.perf_counter()
        for i, key in enumerate(keys):
            if i > 0:
                due += gaps[i - 1]
                while time.perf_counter() < due:
                    pass
            sent.append(time.perf_counter())
            send_note(engine, key)

    signal = record_while(capture, send_all, tail_seconds)
    return signal.astype(np.float64), collect_stamps(subscriber, len(keys)), sent


def interval_errors(onsets, stamps, sample_rate):
    """Per interval: played minus sent, in seconds."""
    played = np.diff(np.array(onsets, dtype=np.float64)) / sample_rate
    sent = np.diff(np.array(stamps, dtype=np.float64))
    return played - sent


def isolated_onsets(signal, count, sound_samples, threshold):
    """Where each of `count` notes of one sound, following each other once the one before has
    faded (after sound_samples), first rises above the threshold."""
    onsets, start = [], 0
    for _ in range(count):
        loud = np.nonzero(np.abs(signal[start:]) > threshold)[0]
        onset = start + int(loud[0]) if len(loud) else None
        assert onset is not None, f"{len(onsets)} of {count} notes found"
        onsets.append(onset)
        start = onset + sound_samples
    return onsets


def play_spaced_notes(engine, capture, subscriber, template, key, gaps):
    """Sends `key` once, then again after each gap; returns the onsets found in the output (where
    each note reaches a tenth of its peak), the engine's arrival stamps and the client's send
    times."""
    signal, stamps, sent = play_train(engine, capture, subscriber, [key] * (len(gaps) + 1), gaps, 1.5)
    threshold = 0.1 * np.abs(template.sound).max()
    return isolated_onsets(signal, len(gaps) + 1, len(template.sound), threshold), stamps, sent
