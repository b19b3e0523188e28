"""The multi-client soak of socket_fuzz.py (--clients N): N clients at once send every command with
sensible values (bounces of a dense one-minute song included) mixed with the fuzzer's random and
mutated requests. Every request must get a whole reply within its time-out (a bounce may take
minutes), every error reply must name a code of the closed list, and the engine must stay up. A
request left unanswered is a hang: the engine's threads are printed (with gdb) and it is restarted.
"""

import base64
import json
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time
import wave

import numpy as np
import zmq

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../e2e"))
from midi_files import midi_file  # noqa: E402

BOUNCE_TIMEOUT_MS = 600000
SONG_TRACKS = 12


def closed_error_codes():
    """The codes of protocol/ErrorCodes.cpp, the one place that spells them."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../protocol/ErrorCodes.cpp")
    with open(source) as f:
        return set(re.findall(r'return "(\w+)";', f.read()))


def dense_midi(track, beats=120):
    key = 48 + (track * 5) % 36
    return base64.b64encode(midi_file([(key + (i % 3) * 4, i * 0.5, 0.45) for i in range(beats * 2)])).decode()


def sine_wav(path, seconds=2.0, rate=48000):
    samples = (12000 * np.sin(2 * np.pi * 440 * np.arange(int(seconds * rate)) / rate)).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


class ValidRequests:
    """Every command the soak may send (all but "quit" and "showSettings", which waits for a
    person), with values a client would send."""

    def __init__(self, work, bounce_folder):
        self.bounce_folder = bounce_folder
        self.audio = os.path.join(work, "sine.wav")
        if not os.path.exists(self.audio):
            sine_wav(self.audio)
        self.counter = 0
        self.lock = threading.Lock()

    def next_bounce_file(self):
        with self.lock:
            self.counter += 1
            return os.path.join(self.bounce_folder, "soak%06d.wav" % self.counter)

    def make(self, rng):
        r = rng.random
        start = round(r() * 60, 3)
        song_track = rng.choice([rng.randrange(26), "a%d" % rng.randrange(4), "b%d" % rng.randrange(3), "click"])
        makers = [
            (6, lambda: {"cmd": "songPlay", "start": start, "end": start + 1 + r() * 8, "loop": r() < 0.3}),
            (3, lambda: {"cmd": "songPlay"}),
            (5, lambda: {"cmd": "listenerPlay", "start": start, "end": start + 1 + r() * 8, "loop": r() < 0.3}),
            (1, lambda: {"cmd": "listenerPlay"}),
            (6, lambda: {"cmd": "stop", "discardRecording": r() < 0.5}),
            (4, lambda: {"cmd": "setSongPosition", "pos": round(r() * 120, 2)}),
            (3, lambda: {"cmd": "setListenerPosition", "pos": round(r() * 60, 2)}),
            (2, lambda: {"cmd": "listenerRecord", "preroll": round(r() * 4, 2)}),
            (2, lambda: {"cmd": "songRecordMidi", "track": rng.randrange(26), "start": 0, "end": 4 + rng.randrange(8),
                         "preroll": rng.randrange(2)}),
            (3, lambda: {"cmd": "insertSongClip", "track": rng.randrange(SONG_TRACKS), "pos": 0, "unit": "beats",
                         "midi": dense_midi(rng.randrange(SONG_TRACKS)), "deleteExistingClips": True}),
            (2, lambda: {"cmd": "insertSongClip", "track": "a%d" % rng.randrange(4), "pos": round(r() * 30, 2),
                         "audioFile": self.audio}),
            (2, lambda: {"cmd": "clearSongClips", "track": rng.choice([song_track, rng.randrange(SONG_TRACKS, 26)])}),
            (2, lambda: {"cmd": "insertListenerClip", "track": "midi", "pos": round(r() * 10, 2),
                         "midi": dense_midi(rng.randrange(26), 16)}),
            (2, lambda: {"cmd": "insertListenerClip", "track": "audio", "pos": round(r() * 10, 2), "audioFile": self.audio}),
            (2, lambda: {"cmd": "clearListenerClips"}),
            (2, lambda: {"cmd": "updateSongTrack", "track": song_track, "volume": r(), "pan": r() * 2 - 1,
                         "program": rng.randrange(128), "mute": r() < 0.1}),
            (1, lambda: {"cmd": "updateSongTrack", "track": rng.randrange(26), "a": 400 + r() * 60, "mode": "normal"}),
            (1, lambda: {"cmd": "setSongTempo",
                         "xml": '<TEMPOSEQUENCE><TEMPO startBeat="0" bpm="%d"/></TEMPOSEQUENCE>' % (60 + rng.randrange(120))}),
            (1, lambda: {"cmd": "setListenerTempo", "bpm": 60 + rng.randrange(120)}),
            (3, lambda: {"cmd": "bounce", "file": self.next_bounce_file()}),
            (2, lambda: {"cmd": "noteOn", "tone": 40 + rng.randrange(50), "channel": rng.randrange(16), "velocity": 90}),
            (2, lambda: {"cmd": "noteOff", "tone": 40 + rng.randrange(50), "channel": rng.randrange(16)}),
            (2, lambda: {"cmd": "midi", "st": rng.choice([8, 9, 11, 12, 14]), "ch": rng.randrange(16),
                         "d1": rng.randrange(128), "d2": rng.randrange(128), "publish": r() < 0.5}),
            (1, lambda: {"cmd": "pauseContext", "context": rng.choice(["song", "listener"])}),
            (1, lambda: {"cmd": "resumeContext", "context": rng.choice(["song", "listener"])}),
            (1, lambda: {"cmd": "followInputLevel", "interval": rng.choice([0, 50, 100])}),
            (1, lambda: {"cmd": "setMasterTuning", "a": 400 + r() * 60}),
            (1, lambda: {"cmd": "setListenerInput", "ch": rng.randrange(-1, 2)}),
            (2, lambda: {"cmd": "devices"}),
            (1, lambda: {"cmd": "getAudioSettings"}),
            (1, lambda: {"cmd": "setAudioSettings", "bufferSize": rng.choice([256, 512, 1024, "auto"])}),
            (1, lambda: {"cmd": "setAudioHost", "host": rng.choice(["JACK", "JACK", "JACK", "ALSA"])}),
            (1, lambda: {"cmd": "setDevices", "audioInput": True, "audioOutput": True}),
            (1, lambda: {"cmd": "restartAudio"}),
            (1, lambda: {"cmd": "playTestSound"}),
            (2, lambda: {"cmd": "playing?"}),
            (1, lambda: {"cmd": "echo", "x": rng.randrange(1000)}),
            (1, lambda: {"cmd": "publish", "x": rng.randrange(1000)}),
            (1, lambda: {"cmd": "dump"}),
            (1, lambda: {"cmd": "loadAudioFile"}),
            (1, lambda: {"cmd": rng.choice(["hide", "bringToFront"])}),
        ]
        weights = [w for w, _ in makers]
        return rng.choices([m for _, m in makers], weights)[0]()


class Soak:
    """The clients and what they saw; run.start_engine/restart give the engine."""

    def __init__(self, run, env, clients, seconds, seed, bounce_folder, random_request, mutated_request, is_json_reply):
        self.run = run
        self.env = env
        self.clients = clients
        self.seconds = seconds
        self.seed = seed
        self.random_request = random_request
        self.mutated_request = mutated_request
        self.is_json_reply = is_json_reply
        self.bounce_folder = bounce_folder or os.path.join(run.work, "bounces")
        os.makedirs(self.bounce_folder, exist_ok=True)
        self.valid = ValidRequests(run.work, self.bounce_folder)
        self.codes = closed_error_codes()
        self.lock = threading.Lock()
        self.engine_ok = threading.Event()
        self.engine_ok.set()
        self.generation = 0
        self.stats = {"executions": 0, "replies": 0, "valid": 0, "random": 0, "mutated": 0,
                      "bounces ok": 0, "bounces failed": 0, "bounces refused (bounceRunning)": 0}
        self.errors = {}
        self.hangs = []
        self.failures = []

    def add(self, key, n=1, table=None):
        with self.lock:
            table = self.stats if table is None else table
            table[key] = table.get(key, 0) + n

    def build_song(self):
        socket = self.run.context.socket(zmq.REQ)
        socket.setsockopt(zmq.LINGER, 0)
        socket.setsockopt(zmq.RCVTIMEO, 60000)
        socket.connect("tcp://127.0.0.1:5562")
        for track in range(SONG_TRACKS):
            socket.send(json.dumps({"cmd": "insertSongClip", "track": track, "pos": 0, "unit": "beats",
                                    "midi": dense_midi(track)}).encode())
            socket.recv()
        socket.close()

    def stacks(self):
        if shutil.which("gdb") is None or self.run.engine.poll() is not None:
            return "no stacks"
        result = subprocess.run(["gdb", "-p", str(self.run.engine.pid), "-batch", "-nx", "-ex", "thread apply all bt 25"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
        return result.stdout

    def engine_trouble(self, generation, what):
        """One client saw a hang or a dead engine: the first to report it for this engine restarts it."""
        with self.lock:
            if generation != self.generation:
                return
            self.engine_ok.clear()
        if self.run.engine.poll() is None:
            self.hangs.append((what, self.stacks()[-20000:]))
        else:
            self.failures.append(("engine ended", what, self.run.engine.returncode))
        self.run.restart(self.env)
        self.build_song()
        with self.lock:
            self.generation += 1
            self.engine_ok.set()

    def check_reply(self, request, reply, kind):
        if not self.is_json_reply(reply):
            if not request.startswith((b'{"cmd": "echo"', b'{"cmd":"echo"')):
                self.failures.append(("reply is not JSON", request[:200], reply[:200]))
            return
        try:
            parsed = json.loads(reply.decode("utf-8", errors="replace"), strict=False)
        except ValueError:
            return
        if not isinstance(parsed, dict) or parsed.get("result") != "error":
            if kind == "valid" and request.startswith(b'{"cmd": "bounce"'):
                self.add("bounces ok")
            return
        code = parsed.get("error")
        self.add(str(code), table=self.errors)
        if request.startswith(b'{"cmd": "bounce"'):
            self.add("bounces refused (bounceRunning)" if code == "bounceRunning" else "bounces failed")
        # setDevices answers the device manager's own messages as codes.
        if code not in self.codes and not request.startswith(b'{"cmd": "setDevices"'):
            self.failures.append(("error code outside the closed list", request[:200], reply[:200]))

    def client(self, index, deadline):
        rng = random.Random(self.seed * 1000 + index)
        socket = None
        generation = -1
        while time.monotonic() < deadline:
            self.engine_ok.wait()
            if generation != self.generation or socket is None:
                if socket is not None:
                    socket.close(linger=0)
                generation = self.generation
                socket = self.run.context.socket(zmq.REQ)
                socket.setsockopt(zmq.LINGER, 0)
                socket.connect("tcp://127.0.0.1:5562")
            roll = rng.random()
            if roll < 0.7:
                kind, body = "valid", json.dumps(self.valid.make(rng)).encode()
            elif roll < 0.9:
                kind, body = "random", self.random_request(rng)
            else:
                kind, body = "mutated", self.mutated_request(rng)
            is_bounce = kind == "valid" and body.startswith(b'{"cmd": "bounce"')
            socket.setsockopt(zmq.RCVTIMEO, BOUNCE_TIMEOUT_MS if is_bounce else 20000)
            self.add("executions")
            self.add(kind)
            socket.send(body)
            try:
                reply = socket.recv()
            except zmq.Again:
                socket.close(linger=0)
                socket = None
                self.engine_trouble(generation, ("no reply", body[:200]))
                continue
            self.add("replies")
            self.check_reply(body, reply, kind)
            if is_bounce:
                path = json.loads(body)["file"]
                if os.path.exists(path):
                    os.remove(path)
            if self.run.engine.poll() is not None:
                self.engine_trouble(generation, ("engine ended after", body[:200]))
        if socket is not None:
            socket.close(linger=0)

    def go(self):
        self.build_song()
        deadline = time.monotonic() + self.seconds
        threads = [threading.Thread(target=self.client, args=(i, deadline)) for i in range(self.clients)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        left = [name for name in os.listdir(self.bounce_folder) if name.startswith(".")]
        if left:
            self.failures.append(("temporary bounce files left", left[:5]))

    def report(self):
        print("clients: %d, %.0f s" % (self.clients, self.seconds))
        for key, value in self.stats.items():
            print("  %s: %d" % (key, value))
        print("  error replies by code: %s" % ", ".join("%s %d" % kv for kv in sorted(self.errors.items(), key=lambda kv: -kv[1])))
        print("hangs: %d" % len(self.hangs))
        for what, stacks in self.hangs[:3]:
            print("  ", what)
            print(stacks)
        return self.failures, len(self.hangs)
