"""Bouncing the song through the "bounce" command: refusals, the rendered file measured, progress
and message notifications, the render against the live output of the same range, and requests
and quitting while a render runs."""

import base64
import json
import os
import threading
import time
import wave

import numpy as np
import pytest
import zmq

from midi_files import midi_file
from output_capture import OutputCapture, rms, strongest_frequency

OK = '{"result": "ok"}'
BOUNCE_FAILED = '{"result": "error", "error":"bounceFailed"}'
RATE = 48000  # the private JACK server's rate
NOTIFICATION_TIMEOUT_S = 10.0


def bounce_request(path):
    return json.dumps({"cmd": "bounce", "file": path})


def files_in(folder):
    return sorted(os.listdir(folder))


def sine_wav(path, frequency, seconds, rate=RATE):
    t = np.arange(int(seconds * rate)) / rate
    samples = (0.5 * np.sin(2 * np.pi * frequency * t) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


def read_wav(path):
    """(rate, bytes per sample, channels summed to one float signal)."""
    with wave.open(path, "rb") as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        raw = w.readframes(w.getnframes())
    assert width == 3
    bytes_ = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3)
    values = (bytes_[:, 0].astype(np.int32) | (bytes_[:, 1].astype(np.int32) << 8)
              | (bytes_[:, 2].astype(np.int32) << 16))
    values = np.where(values >= 1 << 23, values - (1 << 24), values).astype(np.float64) / (1 << 23)
    return rate, width, values.reshape(-1, channels).sum(axis=1)


def insert_midi_clip(engine, notes, track=0):
    """Inserts the notes through the command; skips the test where the command is missing."""
    reply = engine.request(json.dumps({
        "cmd": "insertSongClip", "track": track, "pos": 0, "unit": "beats",
        "midi": base64.b64encode(midi_file(notes)).decode()}))
    if '"unknownCmd"' in reply:
        pytest.skip("this build has no insertSongClip command")
    assert reply == OK


def insert_audio_clip(engine, path, pos, track="a0"):
    reply = engine.request(json.dumps({"cmd": "insertSongClip", "track": track, "pos": pos,
                                       "audioFile": path}))
    if '"unknownCmd"' in reply:
        pytest.skip("this build has no insertSongClip command")
    assert reply == OK


@pytest.fixture
def folder(home):
    path = os.path.join(home, "bounces")
    os.makedirs(path)
    return path


@pytest.fixture
def jack_engine(start_engine):
    return start_engine(jack=True).wait_ready()


# --- refusals ---------------------------------------------------------------------------------

def test_bad_bounce_requests_are_refused_and_write_nothing(engine, folder):
    existing = os.path.join(folder, "existing.wav")
    with open(existing, "wb") as f:
        f.write(b"keep me")

    cases = [
        ({"cmd": "bounce"}, {"error": "missingParam", "param": "file"}),
        ({"cmd": "bounce", "file": 3}, {"error": "missingParam", "param": "file"}),
        ({"cmd": "bounce", "file": "song.wav"},
         {"error": "badParam", "param": "file", "value": "song.wav", "details": "notAnAbsolutePath"}),
        ({"cmd": "bounce", "file": "../" + folder + "/x.wav"},
         {"error": "badParam", "param": "file", "details": "notAnAbsolutePath"}),
        ({"cmd": "bounce", "file": existing},
         {"error": "badParam", "param": "file", "value": existing, "details": "fileExists"}),
        ({"cmd": "bounce", "file": os.path.join(folder, "missing", "x.wav")},
         {"error": "badParam", "param": "file", "details": "noSuchFolder"}),
    ]
    for request, expected in cases:
        reply = json.loads(engine.request(json.dumps(request)))
        assert reply["result"] == "error", request
        for key, value in expected.items():
            assert reply[key] == value, (request, reply)

    assert files_in(folder) == ["existing.wav"]
    with open(existing, "rb") as f:
        assert f.read() == b"keep me"


@pytest.mark.skipif(os.geteuid() == 0, reason="root writes into read-only folders")
def test_a_folder_that_cannot_be_written_is_refused(engine, folder):
    os.chmod(folder, 0o500)
    try:
        reply = json.loads(engine.request(bounce_request(os.path.join(folder, "x.wav"))))
        assert reply["details"] == "folderNotWritable"
    finally:
        os.chmod(folder, 0o700)


def test_an_empty_song_gives_bounce_failed_and_no_file(engine, folder):
    assert engine.request(bounce_request(os.path.join(folder, "empty.wav"))) == BOUNCE_FAILED
    assert files_in(folder) == []
    # The engine goes on answering.
    assert engine.request('{"cmd":"echo","x":1}') == '{"x":1,"cmd":"echo"}'


# --- messages ---------------------------------------------------------------------------------

def test_a_warning_of_the_multitrack_layer_is_published_once_as_a_warning(engine):
    subscriber = engine.subscriber()
    # A loop shorter than the shortest playable one is refused with a warning.
    assert engine.request('{"cmd":"songPlay","start":2,"end":2,"loop":true}') == OK
    messages = []
    deadline = time.monotonic() + NOTIFICATION_TIMEOUT_S
    while time.monotonic() < deadline and not messages:
        try:
            text = subscriber.recv().decode()
        except zmq.Again:
            continue
        if json.loads(text)["msg"] == "message":
            messages.append(text)
    assert messages == ['{"msg":"message","level":"warning",'
                        '"text":"Can\'t play in loop mode unless the in/out markers are further apart"}']
    # Exactly one: no second notification with level "info" follows.
    time.sleep(0.5)
    while True:
        try:
            text = subscriber.recv(zmq.NOBLOCK).decode()
        except zmq.Again:
            break
        assert json.loads(text)["msg"] != "message", text


# --- rendering --------------------------------------------------------------------------------

def collect(subscriber, stop):
    """Notifications (parsed) until stop is set."""
    seen = []
    while not stop.is_set():
        try:
            seen.append(json.loads(subscriber.recv().decode()))
        except zmq.Again:
            pass
    return seen


def bounce_while_listening(engine, path):
    subscriber = engine.subscriber()
    subscriber.setsockopt(zmq.RCVTIMEO, 100)
    stop = threading.Event()
    seen = []
    listener = threading.Thread(target=lambda: seen.extend(collect(subscriber, stop)))
    listener.start()
    request = engine.request_socket()
    request.setsockopt(zmq.RCVTIMEO, 120000)
    request.send(bounce_request(path).encode())
    reply = request.recv().decode()
    time.sleep(0.3)
    stop.set()
    listener.join()
    request.close()
    return reply, [m for m in seen if m["msg"] in ("rendering", "finishedRendering")]


def test_a_bounce_of_midi_notes_sounds_them_at_their_times_and_pitches(jack_engine, folder):
    # 120 bpm: A4 from 1 s to 2 s, A5 from 3 s to 3.5 s.
    insert_midi_clip(jack_engine, [(69, 2, 2), (81, 6, 1)])
    path = os.path.join(folder, "notes.wav")
    reply, progress = bounce_while_listening(jack_engine, path)
    assert reply == OK
    assert files_in(folder) == ["notes.wav"]

    rate, width, signal = read_wav(path)
    assert (rate, width) == (RATE, 3)
    seconds = len(signal) / rate
    # The song ends with its last clip (at least the last note's end), then 4 s more.
    assert 3.5 + 4 <= seconds <= 3.5 + 4 + 2

    assert rms(signal[: int(0.9 * rate)]) < 1e-4
    onset = int(np.argmax(np.abs(signal) > 0.01))
    assert onset / rate == pytest.approx(1.0, abs=0.01)
    assert strongest_frequency(signal[int(1.1 * rate):int(1.9 * rate)], rate, 400, 480) == pytest.approx(440, rel=0.005)
    assert strongest_frequency(signal[int(3.05 * rate):int(3.45 * rate)], rate, 800, 960) == pytest.approx(880, rel=0.005)

    # The closing pair ends the render's notifications.
    assert progress[-2:] == [{"msg": "rendering", "progress": 1}, {"msg": "finishedRendering"}]


def test_a_bounce_of_an_audio_clip_covers_the_song_plus_four_seconds(jack_engine, folder, home):
    source = os.path.join(home, "sine.wav")
    sine_wav(source, 1000.0, 2.0)
    insert_audio_clip(jack_engine, source, 1.0)
    path = os.path.join(folder, "audio.wav")
    assert jack_engine.request(bounce_request(path)) == OK

    rate, _, signal = read_wav(path)
    assert len(signal) == (1 + 2 + 4) * RATE
    assert rms(signal[: int(0.95 * rate)]) < 1e-4
    assert strongest_frequency(signal[int(1.2 * rate):int(2.8 * rate)], rate, 900, 1100) == pytest.approx(1000, rel=0.002)


def mono_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes((np.clip(samples, -1, 1) * 32767).astype("<i2").tobytes())


def insert_clip_state(engine, xml, pos, length, track="a0"):
    reply = engine.request(json.dumps({"cmd": "insertSongClip", "track": track, "pos": pos, "length": length,
                                       "clip": xml}))
    assert reply == OK


def bounce_song(engine, folder, name):
    path = os.path.join(folder, name)
    reply = engine.request_socket()
    reply.setsockopt(zmq.RCVTIMEO, 300000)
    reply.send(bounce_request(path).encode())
    assert reply.recv().decode() == OK
    reply.close()
    return read_wav(path)[2]


def sounding_seconds(signal, threshold):
    loud = np.nonzero(np.abs(signal) > threshold)[0]
    return (loud[-1] - loud[0]) / RATE if len(loud) else 0.0


def burst_onsets(signal, threshold, quiet_s):
    """Times at which the signal rises above the threshold after at least quiet_s below it."""
    loud = np.nonzero(np.abs(signal) > threshold)[0]
    if len(loud) == 0:
        return []
    starts = [loud[0]] + [b for a, b in zip(loud[:-1], loud[1:]) if b - a > quiet_s * RATE]
    return [s / RATE for s in starts]


@pytest.mark.parametrize("attributes, expected_hz", [
    ("transpose='12'", 660.0),
    ("transpose='-12'", 165.0),
    ("pitchChange='7'", 330.0 * 2 ** (7 / 12)),
])
def test_a_transposed_clip_sounds_at_its_new_pitch_for_its_own_length(jack_engine, folder, home, attributes, expected_hz):
    source = os.path.join(home, "sine330.wav")
    sine_wav(source, 330.0, 2.0)
    # The track's reverb off, so that the clip ends where it ends.
    assert jack_engine.request(json.dumps({"cmd": "updateSongTrack", "track": "a0", "reverb": {"wet": 0}})) == OK
    insert_clip_state(jack_engine, f"<AUDIOCLIP source='{source}' {attributes}/>", 1.0, 2.0)

    signal = bounce_song(jack_engine, folder, "transposed.wav")
    assert len(signal) == (1 + 2 + 4) * RATE
    assert strongest_frequency(signal[int(1.3 * RATE):int(2.7 * RATE)], RATE, 100, 1000) == pytest.approx(expected_hz, rel=0.003)
    assert sounding_seconds(signal, 0.05) == pytest.approx(2.0, abs=0.15)
    assert rms(signal[:int(0.95 * RATE)]) < 1e-4


@pytest.mark.parametrize("song_bpm, attributes, loop_info, expected_period", [
    (90, "autoTempo='1' loopStartBeats='0' loopLengthBeats='4'", "<LOOPINFO bpm='120'/>", 2.0 * 4 / 3),
    (120, "autoTempo='1' loopStartBeats='0' loopLengthBeats='4'", "<LOOPINFO bpm='120'/>", 2.0),
    (90, "loopStart='0' loopLength='2'", "<LOOPINFO bpm='120'/>", 2.0),
])
def test_a_tempo_following_loop_lasts_its_beats_at_the_songs_tempo(jack_engine, folder, home, song_bpm, attributes,
                                                                   loop_info, expected_period):
    # Four beats at 120 bpm: a short burst on the first, then quiet.
    t = np.arange(2 * RATE) / RATE
    source = os.path.join(home, "loop120.wav")
    mono_wav(source, np.where(t < 0.05, 0.5 * np.sin(2 * np.pi * 1000 * t), 0.0))
    assert jack_engine.request(json.dumps({
        "cmd": "setSongTempo",
        "xml": f'<TEMPOSEQUENCE><TEMPO startBeat="0" bpm="{song_bpm}" curve="1"/></TEMPOSEQUENCE>'})) == OK
    insert_clip_state(jack_engine, f"<AUDIOCLIP source='{source}' {attributes}>{loop_info}</AUDIOCLIP>", 1.0, 9.0)

    onsets = burst_onsets(bounce_song(jack_engine, folder, "loop.wav"), 0.05, 0.3)
    assert len(onsets) >= 3
    assert onsets[0] == pytest.approx(1.0, abs=0.01)
    assert np.diff(onsets) == pytest.approx(expected_period, abs=0.01)


@pytest.mark.parametrize("attributes", ["isReversed='1'", "isReversed='1' transpose='5'"])
def test_a_reversed_clips_envelope_is_mirrored(jack_engine, folder, home, attributes):
    # A tone swelling from nothing over a second and a half, then stopping short.
    t = np.arange(2 * RATE) / RATE
    source = os.path.join(home, "swell.wav")
    mono_wav(source, np.minimum(1.0, t / 1.5) * 0.5 * np.sin(2 * np.pi * 440 * t))

    insert_clip_state(jack_engine, f"<AUDIOCLIP source='{source}'/>", 1.0, 2.0)
    forwards = bounce_song(jack_engine, folder, "forwards.wav")[RATE:3 * RATE]
    insert_clip_state(jack_engine, f"<AUDIOCLIP source='{source}' {attributes}/>", 1.0, 2.0)
    backwards = bounce_song(jack_engine, folder, "backwards.wav")[RATE:3 * RATE]

    window = RATE // 10
    level = lambda s: np.array([rms(s[i:i + window]) for i in range(0, len(s), window)])
    expected, heard = level(forwards)[::-1], level(backwards)
    assert heard[1:-1] == pytest.approx(expected[1:-1], abs=0.1 * expected.max() + 0.01)
    assert heard[1] > 5 * heard[-2]


def test_progress_rises_and_ends_with_one_and_finished_while_requests_are_answered(jack_engine, folder):
    # A long, dense song, so the render lasts well over half a second.
    notes = [(48 + (i % 24), i * 0.25, 0.25) for i in range(4 * 240)]
    insert_midi_clip(jack_engine, notes)
    path = os.path.join(folder, "long.wav")

    echoes = []
    stop = threading.Event()

    def echo_meanwhile():
        socket = jack_engine.request_socket()
        while not stop.is_set():
            socket.send(b'{"cmd":"echo","n":1}')
            echoes.append(socket.recv().decode())
            time.sleep(0.05)
        socket.close()

    echoer = threading.Thread(target=echo_meanwhile)
    echoer.start()
    reply, progress = bounce_while_listening(jack_engine, path)
    stop.set()
    echoer.join()

    assert reply == OK
    assert echoes and all(e == '{"n":1,"cmd":"echo"}' for e in echoes)
    assert progress[-2:] == [{"msg": "rendering", "progress": 1}, {"msg": "finishedRendering"}]
    steps = [m["progress"] for m in progress[:-2]]
    assert steps, "a render of this length reports its progress"
    assert steps == sorted(steps) and all(0 <= p < 1 for p in steps)


def test_the_bounce_equals_the_live_output_of_the_same_range(jack_engine, jack_server, folder):
    # A dry song: the synthesiser alone, no reverb.
    insert_midi_clip(jack_engine, [(60, 1, 1), (64, 2, 1), (67, 3, 2)])
    path = os.path.join(folder, "live.wav")
    assert jack_engine.request(bounce_request(path)) == OK
    _, _, rendered = read_wav(path)
    song_seconds = 2.5

    capture = OutputCapture(jack_server)
    try:
        # Recording from before the request, so that a recorder starting late on a busy machine
        # cannot miss the song's beginning.
        capture.start()
        assert jack_engine.request(json.dumps({"cmd": "songPlay", "start": 0, "end": song_seconds + 0.5})) == OK
        time.sleep(song_seconds + 1.5)
        live = capture.stop()
    finally:
        capture.close()

    # Align on the first onset, then search a few samples around it for the best match.
    file_onset = int(np.argmax(np.abs(rendered) > 0.001))
    live_onset = int(np.argmax(np.abs(live) > 0.001))
    best = None
    for shift in range(-64, 65):
        start = live_onset - file_onset + shift
        if start < 0 or start + int(song_seconds * RATE) > len(live):
            continue
        a = rendered[: int(song_seconds * RATE)]
        b = live[start:start + len(a)]
        attack = np.zeros(len(a), dtype=bool)
        for note_time in (0.5, 1.0, 1.5):
            attack[int(note_time * RATE):int(note_time * RATE) + 128] = True
        difference = np.sum((a - b)[~attack] ** 2) / np.sum(a[~attack] ** 2)
        best = difference if best is None else min(best, difference)
    assert best is not None
    # FluidSynth shapes the first 64 samples of each attack from its earlier state; outside
    # those, live and rendered output agree.
    assert 10 * np.log10(best + 1e-30) < -90


def test_quit_during_a_render_leaves_no_file_and_ends_cleanly(jack_engine, folder):
    notes = [(48 + (i % 24), i * 0.25, 0.25) for i in range(4 * 600)]
    insert_midi_clip(jack_engine, notes)
    path = os.path.join(folder, "quit.wav")
    subscriber = jack_engine.subscriber()
    subscriber.setsockopt(zmq.RCVTIMEO, 200)

    bouncer = jack_engine.request_socket()
    bouncer.setsockopt(zmq.RCVTIMEO, 60000)
    bouncer.send(bounce_request(path).encode())

    # Quit once the render has reported progress.
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            if json.loads(subscriber.recv().decode())["msg"] == "rendering":
                break
        except zmq.Again:
            pass
    assert jack_engine.request('{"cmd":"quit"}') == OK
    assert bouncer.recv().decode() == BOUNCE_FAILED
    assert jack_engine.wait(timeout=30) == 0
    assert files_in(folder) == []
