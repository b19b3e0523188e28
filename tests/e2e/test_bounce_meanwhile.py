"""A bounce while other clients play, stop, seek and change the song: the engine keeps serving,
every reply is a reply the command may give, and every bounce is the same whole file. And the
temporary file of a bounce that the engine died in the middle of is removed at the next start."""

import base64
import json
import os
import signal
import threading
import time

import numpy as np
import zmq

from midi_files import midi_file
from wav_files import read_wav

OK = '{"result": "ok"}'
BOUNCE_RUNNING = '{"result": "error", "error":"bounceRunning"}'
RATE = 48000
SONG_BEATS = 120            # one minute at 120 bpm
SONG_TRACKS = 12            # MIDI tracks 0..11, spread over both synthesisers
CHANGED_TRACK = 3           # cleared and filled again by the other client during bounces
SCRATCH_TRACK = 20          # muted; clips come and go on it
ROUNDS = 20
BOUNCE_TIMEOUT_MS = 120000


def dense_notes(track):
    """Eighth notes over the whole minute, a chord tone apart on each track."""
    key = 48 + (track * 5) % 36
    return [(key + (i % 3) * 4, i * 0.5, 0.45) for i in range(SONG_BEATS * 2)]


def insert_request(track, notes):
    return json.dumps({"cmd": "insertSongClip", "track": track, "pos": 0, "unit": "beats",
                       "midi": base64.b64encode(midi_file(notes)).decode()})


def bounce_request(path):
    return json.dumps({"cmd": "bounce", "file": path})


def hidden_files(folder):
    return sorted(name for name in os.listdir(folder) if name.startswith("."))


def build_dense_song(engine):
    for track in range(SONG_TRACKS):
        assert engine.request(insert_request(track, dense_notes(track))) == OK
    assert engine.request(json.dumps({"cmd": "updateSongTrack", "track": SCRATCH_TRACK, "mute": True})) == OK


class Meddler:
    """The other client: plays, stops, seeks and inserts and clears clips for as long as a bounce
    runs, and checks every reply against the replies the request may get."""

    def __init__(self, engine):
        self.socket = engine.request_socket()
        self.socket.setsockopt(zmq.RCVTIMEO, 10000)
        self.replies = 0
        self.refusals = 0
        self.bad = []
        self.restore = insert_request(CHANGED_TRACK, dense_notes(CHANGED_TRACK))

    def ask(self, text, allowed):
        self.socket.send(text.encode())
        reply = self.socket.recv().decode()
        self.replies += 1
        json.loads(reply)
        if reply not in allowed:
            self.bad.append((text[:80], reply))
        return reply

    def round(self, bounce_done, rng):
        # Until the bounce is seen to hold the song, only what cannot change the file is sent: the
        # song played now is stopped by the bounce when it starts.
        seen_running = False
        while not bounce_done.is_set() and not seen_running:
            start = float(rng.uniform(0, 50))
            reply = self.ask(json.dumps({"cmd": "songPlay", "start": start, "end": start + 5}), (OK, BOUNCE_RUNNING))
            seen_running = reply == BOUNCE_RUNNING
            self.ask('{"cmd":"stop"}', (OK,))
        if seen_running:
            self.refusals += 1
        # The bounce holds the song now, or has ended: every command is sent, and the song is put
        # back as it was before the round ends.
        while True:
            self.ask(json.dumps({"cmd": "clearSongClips", "track": CHANGED_TRACK}), (OK,))
            self.ask(json.dumps({"cmd": "setSongPosition", "pos": float(rng.uniform(0, 100))}), (OK,))
            self.ask(json.dumps({"cmd": "songPlay", "start": 1, "end": 3}), (OK, BOUNCE_RUNNING))
            self.ask('{"cmd":"songPlay"}', (OK, BOUNCE_RUNNING))
            self.ask(insert_request(SCRATCH_TRACK, [(60, 2, 1), (64, 3, 1)]), (OK,))
            self.ask(json.dumps({"cmd": "listenerPlay", "start": 0, "end": 2}), (OK,))
            self.ask('{"cmd":"stop"}', (OK,))
            self.ask(self.restore, (OK,))
            self.ask(json.dumps({"cmd": "clearSongClips", "track": SCRATCH_TRACK}), (OK,))
            self.ask('{"cmd":"echo","n":1}', ('{"n":1,"cmd":"echo"}',))
            if bounce_done.is_set():
                break
        self.ask('{"cmd":"stop"}', (OK,))

    def close(self):
        self.socket.close()


def bounce_in_thread(engine, path, result):
    socket = engine.request_socket()
    socket.setsockopt(zmq.RCVTIMEO, BOUNCE_TIMEOUT_MS)
    socket.send(bounce_request(path).encode())
    try:
        result.append(socket.recv().decode())
    except zmq.Again:
        result.append("no reply")
    finally:
        socket.close()


def test_bounces_while_another_client_plays_stops_seeks_and_inserts(jack_engine, home):
    folder = os.path.join(home, "bounces")
    os.makedirs(folder)
    build_dense_song(jack_engine)

    # FluidSynth's very first voices start from a state of their own: the reference is the
    # second bounce.
    reference = os.path.join(folder, "reference.wav")
    jack_engine.request_timeout_ms = BOUNCE_TIMEOUT_MS
    assert jack_engine.request(bounce_request(os.path.join(folder, "first.wav"))) == OK
    os.remove(os.path.join(folder, "first.wav"))
    assert jack_engine.request(bounce_request(reference)) == OK
    rate, width, expected = read_wav(reference)
    assert (rate, width) == (RATE, 3)
    # The song ends with its last note, 4 s more follow.
    last_note_end_s = max(start + length for start, length in ((n[1], n[2]) for n in dense_notes(0))) / 2
    assert len(expected) == round((last_note_end_s + 4) * RATE)
    assert np.sqrt(np.mean(expected ** 2)) > 0.01

    meddler = Meddler(jack_engine)
    rng = np.random.default_rng(1)
    differences = []
    try:
        for n in range(ROUNDS):
            path = os.path.join(folder, f"round{n:02d}.wav")
            done = threading.Event()
            result = []
            bouncer = threading.Thread(target=lambda: (bounce_in_thread(jack_engine, path, result), done.set()))
            bouncer.start()
            meddler.round(done, rng)
            bouncer.join()

            assert result == [OK], (n, result)
            assert meddler.bad == [], meddler.bad[:5]
            _, _, rendered = read_wav(path)
            assert len(rendered) == len(expected), n
            # The same song, whatever happened meanwhile: FluidSynth may start the first voices
            # from its earlier state, so the files agree closely rather than to the bit.
            differences.append(10 * np.log10(np.sum((rendered - expected) ** 2) / np.sum(expected ** 2) + 1e-30))
            assert differences[-1] < -40, (n, differences)
            os.remove(path)
            assert hidden_files(folder) == [], n
    finally:
        meddler.close()

    # The bounce held the song in most rounds while the other client was at it.
    assert meddler.refusals >= ROUNDS // 2
    assert jack_engine.request('{"cmd":"echo","x":2}') == '{"x":2,"cmd":"echo"}'
    assert jack_engine.process.poll() is None
    print("differences from the reference (dB):", ["%.0f" % d for d in differences])
    print("replies %d, refusals seen in %d of %d rounds" % (meddler.replies, meddler.refusals, ROUNDS))


def test_a_second_bounce_meanwhile_is_refused_at_once(jack_engine, home):
    folder = os.path.join(home, "bounces")
    os.makedirs(folder)
    build_dense_song(jack_engine)
    done = threading.Event()
    result = []
    first = os.path.join(folder, "first.wav")
    bouncer = threading.Thread(target=lambda: (bounce_in_thread(jack_engine, first, result), done.set()))
    subscriber = jack_engine.subscriber()
    subscriber.setsockopt(zmq.RCVTIMEO, 200)
    bouncer.start()
    # Once the render reports progress, it runs.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        try:
            if json.loads(subscriber.recv().decode())["msg"] == "rendering":
                break
        except zmq.Again:
            pass
    started = time.monotonic()
    assert jack_engine.request(bounce_request(os.path.join(folder, "second.wav"))) == BOUNCE_RUNNING
    assert time.monotonic() - started < 2.0
    bouncer.join()
    assert result == [OK]
    assert sorted(os.listdir(folder)) == ["first.wav"]


def test_the_temporary_file_of_a_bounce_cut_short_is_removed_at_the_next_start(start_engine, home):
    folder = os.path.join(home, "bounces")
    os.makedirs(folder)
    engine = start_engine(jack=True).wait_ready()
    build_dense_song(engine)
    subscriber = engine.subscriber()
    subscriber.setsockopt(zmq.RCVTIMEO, 200)

    bouncer = engine.request_socket()
    bouncer.send(bounce_request(os.path.join(folder, "cut.wav")).encode())
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not hidden_files(folder):
        try:
            subscriber.recv()
        except zmq.Again:
            pass
    left = hidden_files(folder)
    assert len(left) == 1 and left[0].startswith(".cut.wav.") and left[0].endswith(".rendering"), left

    # Killed in the middle, as a crash would end it: nothing can remove the file now.
    engine.process.send_signal(signal.SIGKILL)
    engine.wait(timeout=10)
    bouncer.close()
    assert hidden_files(folder) == left

    start_engine(jack=True).wait_ready()
    assert os.listdir(folder) == []
