"""Bouncing the song through the "bounce" command: refusals, the rendered file measured, progress
and message notifications, the render against the live output of the same range, and requests
and quitting while a render runs."""

import base64
import json
import os
import threading
import time

import numpy as np
import pytest
import zmq

from midi_files import midi_file
from notification_wait import await_notification
from output_capture import OutputCapture, rms, strongest_frequency
from wav_files import mono_wav, read_wav, read_wav_channels, sine_wav

OK = '{"result": "ok"}'
BOUNCE_FAILED = '{"result": "error", "error":"bounceFailed"}'
RATE = 48000  # the private JACK server's rate
NOTIFICATION_TIMEOUT_S = 10.0


def bounce_request(path):
    return json.dumps({"cmd": "bounce", "file": path})


def files_in(folder):
    return sorted(os.listdir(folder))


def insert_midi_clip(engine, notes, track=0, messages=()):
    """Inserts the notes (and the messages before them) through the command; skips the test where
    the command is missing."""
    reply = engine.request(json.dumps({
        "cmd": "insertSongClip", "track": track, "pos": 0, "unit": "beats",
        "midi": base64.b64encode(midi_file(notes, messages=messages)).decode()}))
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

def collect(subscriber, stop, seen=None):
    """Notifications (parsed), appended to seen as they come, until stop is set."""
    seen = [] if seen is None else seen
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
    listener = threading.Thread(target=collect, args=(subscriber, stop, seen))
    listener.start()
    request = engine.request_socket()
    request.setsockopt(zmq.RCVTIMEO, 120000)
    request.send(bounce_request(path).encode())
    reply = request.recv().decode()
    # The last notifications of a render may come just after its reply.
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not any(m.get("msg") == "finishedRendering" for m in list(seen)):
        time.sleep(0.02)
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


def test_a_second_bounce_while_one_renders_is_refused_at_once_and_writes_nothing(jack_engine, folder):
    notes = [(48 + (i % 24), i * 0.25, 0.25) for i in range(4 * 240)]
    insert_midi_clip(jack_engine, notes)
    first, second = os.path.join(folder, "first.wav"), os.path.join(folder, "second.wav")

    subscriber = jack_engine.subscriber()
    rendering = jack_engine.request_socket()
    rendering.setsockopt(zmq.RCVTIMEO, 120000)
    rendering.send(bounce_request(first).encode())
    progress = await_notification(subscriber, "rendering")
    assert progress["progress"] < 1, "the render ended before a second one could be asked for"

    other = jack_engine.request_socket()
    other.send(bounce_request(second).encode())
    assert other.recv().decode() == '{"result": "error", "error":"bounceRunning"}'
    assert rendering.recv().decode() == OK
    other.close()
    rendering.close()
    assert os.path.getsize(first) > 44 and not os.path.exists(second)


def test_the_bounce_equals_the_live_output_of_the_same_range(jack_engine, jack_server, folder):
    # A dry song: the synthesiser alone, on an instrument (the accordion) that sends nothing to
    # the synthesiser's reverb and chorus, whose state differs between live playback and a render.
    insert_midi_clip(jack_engine, [(60, 1, 1), (64, 2, 1), (67, 3, 2)], messages=[(0, PROGRAM, 23)])
    path = os.path.join(folder, "live.wav")
    assert jack_engine.request(bounce_request(path)) == OK
    _, _, rendered = read_wav(path)
    song_seconds = 2.5

    subscriber = jack_engine.subscriber()
    capture = OutputCapture(jack_server)
    try:
        # Recording from before the request, so that a recorder starting late on a busy machine
        # cannot miss the song's beginning; it ends once the range has played out. A take in which
        # the device's time was interrupted (a loaded machine) is no copy of the range: play again.
        for _ in range(3):
            capture.start()
            assert jack_engine.request(json.dumps({"cmd": "songPlay", "start": 0, "end": song_seconds + 0.5})) == OK
            await_notification(subscriber, "playbackStarted", "song")
            await_notification(subscriber, "playbackStopped", "song", timeout=song_seconds + 20)
            live = capture.stop()
            if not capture.interrupted:
                break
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


# --- the synthesiser's sound in the bounce ---------------------------------------------------

CONTROLLER, PROGRAM = 0xB0, 0xC0
# A General MIDI bass: its own reverb send is small, so controller 91 makes most of its tail.
BASS = 33


def bounce_channels(engine, folder, name):
    path = os.path.join(folder, name)
    assert engine.request(bounce_request(path)) == OK
    rate, _, channels = read_wav_channels(path)
    assert rate == RATE
    return channels


def seconds(signal, start, end):
    return signal[int(start * RATE):int(end * RATE)]


def test_effect_send_controllers_change_their_channel_in_the_bounce(jack_engine, folder):
    # Each case on a MIDI track (so a channel) of its own, in a stretch of the song of its own:
    # (track, controller, value, note start and length in beats, what is measured).
    cases = [
        (0, 91, 0, 1, 0.2, "tail"), (1, 91, 127, 9, 0.2, "tail"),
        (2, 93, 0, 16, 4, "held"), (3, 93, 127, 22, 4, "held"),
    ]
    for track, controller, value, beat, length, _ in cases:
        insert_midi_clip(jack_engine, [(45, beat, length)], track,
                         messages=[(0, PROGRAM, BASS), (0, CONTROLLER, controller, value)])
    signal = bounce_channels(jack_engine, folder, "sends.wav").sum(axis=0)

    # The reverb: from 0.8 s to 2 s after a staccato note, at least four times the level.
    tails = {value: rms(seconds(signal, beat / 2 + 0.8, beat / 2 + 2.0))
             for _, c, value, beat, _, kind in cases if kind == "tail"}
    assert tails[127] > 4 * tails[0], tails

    # The chorus: the held note with its send up against the same note without (both start on
    # one of the synthesiser's steps, so the samples line up).
    plain, chorused = seconds(signal, 8.25, 9.75), seconds(signal, 11.25, 12.75)
    assert rms(chorused - plain) > 0.05 * rms(plain)


def test_song_track_settings_sent_while_the_song_is_stopped_hold_in_the_bounce(jack_engine, folder):
    insert_midi_clip(jack_engine, [(69, 1, 2)])     # A4 from 0.5 s to 1.5 s
    reference = bounce_channels(jack_engine, folder, "reference.wav")
    note = slice(int(0.6 * RATE), int(1.4 * RATE))
    level = rms(reference[0][note])
    assert level > 0.01

    def check_volume(channels):
        assert rms(channels.sum(axis=0)[note]) < 1e-3 * level

    def check_pan(channels):
        # The piano's samples are panned apart in the SoundFont, and the reverb is stereo, so the
        # right side keeps some sound; the note itself moves to the left.
        left, right = rms(channels[0][note]), rms(channels[1][note])
        centred = rms(reference[1][note]) / rms(reference[0][note])
        assert right / left < 0.6 * centred

    def check_program(channels):
        # Another instrument: the same note, but not the same sound.
        assert rms((channels - reference)[0][note]) > 0.3 * level

    def check_a(channels):
        measured = strongest_frequency(channels.sum(axis=0)[note], RATE, 400, 520)
        assert measured == pytest.approx(466.16, rel=0.003)

    # Each case also puts back what the case before it set.
    cases = [
        ({"volume": 0}, check_volume),
        ({"volume": 1, "pan": -1}, check_pan),
        ({"pan": 0, "program": 56}, check_program),
        ({"program": 0, "a": 466.16}, check_a),
    ]
    for i, (settings, check) in enumerate(cases):
        assert jack_engine.request(json.dumps({"cmd": "updateSongTrack", "track": 0, **settings})) == OK
        check(bounce_channels(jack_engine, folder, f"case{i}.wav"))


def test_two_bounces_of_one_song_are_identical(jack_engine, folder):
    insert_midi_clip(jack_engine, [(60, 1, 2), (64, 2.3, 1), (67, 3.1, 3)],
                     messages=[(0, CONTROLLER, 91, 127), (0, CONTROLLER, 93, 127)])
    first = bounce_channels(jack_engine, folder, "first.wav")
    # Playing the song in between leaves the live synthesisers elsewhere.
    assert jack_engine.request('{"cmd":"songPlay","start":1.3,"end":2.7}') == OK
    time.sleep(1.0)
    assert jack_engine.request('{"cmd":"stop"}') == OK
    second = bounce_channels(jack_engine, folder, "second.wav")
    assert rms(first[0]) > 0.01
    assert first.shape == second.shape
    assert np.array_equal(first, second)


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
