#!/usr/bin/python3
"""Fuzzes the running engine over its request socket: every field of every command with extreme
numbers and values of the wrong kind, plus mutated and random request texts. Every request must be
answered (a whole reply, within a time-out) and the engine must stay up; with a sanitizer build,
its reports are collected from log files and any report fails the run.

Run it where ports 5561 and 5562 are private, for example:
    unshare -n sh -c 'ip link set lo up && exec /usr/bin/python3 tests/fuzz/socket_fuzz.py \\
        --engine build-asan/bin/Tembrel --seconds 600 --work /tmp/socket-fuzz'

With --clients N (more than 1) it is the multi-client soak of soak_clients.py instead.
"""

import argparse
import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import zmq

REQUEST_PORT = 5562
REPLY_TIMEOUT_MS = 20000

EXTREME_NUMBERS = [
    0, -0.0, 1, -1, 0.5, 796014, 1e15, -1e15, 1.9e14, 1e308, -1e308, 1.7976931348623157e308,
    -1.7976931348623157e308, 4.9e-324, -4.9e-324, 2.2250738585072014e-308, 2147483647, -2147483648,
    2147483648, -2147483649, 4294967295, 4294967296, 9223372036854775807, -9223372036854775808,
    9223372036854775808, 18446744073709551615, 18446744073709551616, 1e19, -1e19, 127, 128, 255, 256,
    65535, 65536, 172800, 172804, -172800, 1e-7, 48000, 192000, 1e6, -1e6,
]
UNITS = ["s", "ms", "b", "beats", "bars", "", "S", None]
OTHER_VALUES = [None, True, False, "", "a", "a0", "b-1", "a9999", "all", "click", "song", "listener",
                "midi", "audio", "x" * 200, "\u00e9", [], {}, [1], [1, 2, 3], {"a": 1}, [[1, "s"]]]

# Commands that end the run or open windows that wait for a person are left out.
COMMANDS = {
    "playTestSound": [],
    "listenerPlay": ["start", "end", "loop"],
    "songPlay": ["start", "end", "loop"],
    "stop": ["discardRecording"],
    "setSongPosition": ["pos"],
    "setListenerPosition": ["pos"],
    "playing?": [],
    "devices": [],
    "setListenerInput": ["a", "channel", "input"],
    "setMasterTuning": ["a"],
    "midi": ["data", "st", "ch", "d1", "d2"],
    "noteOn": ["tone", "channel", "velocity"],
    "noteOff": ["tone", "channel"],
    "pauseContext": ["context"],
    "resumeContext": ["context"],
    "followInputLevel": ["interval", "on"],
    "echo": ["x"],
    "publish": ["x"],
    "hide": [],
    "bringToFront": [],
    "listenerRecord": ["preroll", "start", "end", "unit", "length"],
    "songRecordMidi": ["track", "start", "end", "preroll", "unit"],
    "insertListenerClip": ["track", "start", "length", "audioFile", "unit", "clip"],
    "insertSongClip": ["track", "start", "length", "midi", "unit", "deleteExistingClips", "clip"],
    "clearSongClips": ["track"],
    "clearListenerClips": ["track"],
    "setTempo": ["bpm", "beats", "bars", "unit", "value"],
    "updateSongTrack": ["track", "volume", "pan", "mute", "program", "drums", "midiChannel", "reverb"],
    "setAudioSettings": ["sampleRate", "bufferSize", "audioInput", "audioOutput", "host"],
    "dump": [],
}


def extreme_value(rng):
    number = rng.choice(EXTREME_NUMBERS)
    roll = rng.random()
    if roll < 0.55:
        return number
    if roll < 0.85:
        return [number, rng.choice(UNITS)]
    return rng.choice(OTHER_VALUES)


def text_of(request):
    # json.dumps writes every number of the list exactly, big integers included.
    return json.dumps(request)


def systematic_requests():
    """Every field of every command with every extreme number, bare and in every unit."""
    for command, fields in COMMANDS.items():
        for field in fields:
            for number in EXTREME_NUMBERS:
                for unit in [None, *UNITS[:4]]:
                    value = number if unit is None else [number, unit]
                    request = {"cmd": command, field: value}
                    # The other fields get ordinary values, so that the command gets past them.
                    for other in fields:
                        if other != field:
                            request.setdefault(other, 1)
                    yield text_of(request).encode()


def random_request(rng):
    command = rng.choice(list(COMMANDS))
    fields = COMMANDS[command] + ["x"]
    request = {"cmd": command}
    for field in rng.sample(fields, rng.randint(0, len(fields))):
        request[field] = extreme_value(rng)
    return text_of(request).encode()


def mutated_request(rng):
    data = bytearray(random_request(rng))
    for _ in range(rng.randint(1, 8)):
        roll = rng.random()
        position = rng.randrange(len(data) + 1)
        if roll < 0.4 and data:
            data[min(position, len(data) - 1)] = rng.getrandbits(8)
        elif roll < 0.7:
            data[position:position] = rng.choice([b"\\udc00", b"\\ud800", b"1e999", b"[", b"{", b"\x00", b"\"",
                                                  b"-", b"9" * 30, b"\xed\xb0\x80", b"\xff", b"[" * 100])
        elif data:
            del data[position:position + rng.randint(1, 10)]
    return bytes(data)


def is_json_reply(reply):
    """Whole JSON, except for what the replies are made to carry: the shortened values of error
    replies, which show nested arrays and objects as [...] and {...} and cut long strings (possibly
    inside a UTF-8 sequence), and control characters of the request, which are quoted as they are."""
    text = reply.replace(b"[...]", b"null").replace(b"{...}", b"null").decode("utf-8", errors="replace")
    try:
        json.loads(text, strict=False)
        return True
    except ValueError:
        return False


class Run:
    def __init__(self, args):
        self.args = args
        self.work = args.work or tempfile.mkdtemp(prefix="socket-fuzz-")
        os.makedirs(self.work, exist_ok=True)
        self.sanitizer_logs = os.path.join(self.work, "sanitizer")
        os.makedirs(self.sanitizer_logs, exist_ok=True)
        self.processes = []
        self.engine = None
        self.context = zmq.Context()
        self.socket = None
        self.executions = 0
        self.failures = []

    def start_helpers(self):
        env = dict(os.environ)
        if shutil.which("Xvfb") and not self.args.headless:
            read_end, write_end = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"],
                                    pass_fds=(write_end,), stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as numbers:
                env["DISPLAY"] = ":" + numbers.readline().strip()
            self.processes.append(xvfb)
        else:
            env.pop("DISPLAY", None)
        if shutil.which("jackd") and not self.args.no_jack:
            name = "tembrel-fuzz-%d" % os.getpid()
            realtime = [] if os.geteuid() == 0 else ["-r"]
            jackd = subprocess.Popen(["jackd", "-n", name, *realtime, "-d", "dummy", "-r", "48000", "-p", "512"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(jackd)
            env["JACK_DEFAULT_SERVER"] = name
            subprocess.run(["jack_wait", "-w", "-t", "10"], env=env, stdout=subprocess.DEVNULL)
        return env

    def start_engine(self, env):
        home = tempfile.mkdtemp(prefix="home-", dir=self.work)
        env = dict(env, HOME=home, TMPDIR=home)
        env.pop("XDG_CONFIG_HOME", None)
        log = os.path.join(self.sanitizer_logs, "report")
        env["ASAN_OPTIONS"] = "log_path=%s:detect_leaks=0:abort_on_error=1" % log
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ubsan-suppressions.txt")
        env["UBSAN_OPTIONS"] = "log_path=%s:print_stacktrace=1:halt_on_error=1:suppressions=%s" % (log, suppressions)
        output = os.path.join(home, "output.txt")
        with open(output, "w") as out:
            self.engine = subprocess.Popen([self.args.engine], env=env, cwd=home, stdout=out,
                                           stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and self.engine.poll() is None:
            with open(output) as out:
                if "Initialization finished" in out.read():
                    break
            time.sleep(0.1)
        time.sleep(0.3)   # past the discard window
        self.connect()

    def connect(self):
        if self.socket is not None:
            self.socket.close(linger=0)
        self.socket = self.context.socket(zmq.REQ)
        self.socket.setsockopt(zmq.LINGER, 0)
        self.socket.setsockopt(zmq.RCVTIMEO, REPLY_TIMEOUT_MS)
        self.socket.connect("tcp://127.0.0.1:%d" % REQUEST_PORT)

    def send(self, request, env):
        self.executions += 1
        self.socket.send(request)
        try:
            reply = self.socket.recv()
        except zmq.Again:
            self.failures.append(("no reply", request[:200]))
            self.restart(env)
            return
        if not is_json_reply(reply) and not request.startswith((b'{"cmd": "echo"', b'{"cmd":"echo"')):
            self.failures.append(("reply is not JSON", request[:200], reply[:200]))
        if self.engine.poll() is not None:
            self.failures.append(("engine ended", request[:200], self.engine.returncode))
            self.restart(env)

    def restart(self, env):
        if self.engine.poll() is None:
            self.engine.kill()
        self.engine.wait()
        self.start_engine(env)

    def stop(self):
        if self.engine is not None and self.engine.poll() is None and self.socket is not None:
            self.socket.send(b'{"cmd":"quit"}')
            try:
                self.socket.recv()
                self.engine.wait(timeout=20)
            except (zmq.Again, subprocess.TimeoutExpired):
                self.failures.append(("quit did not end the engine",))
                self.engine.kill()
                self.engine.wait()
            else:
                if self.engine.returncode != 0:
                    self.failures.append(("exit code", self.engine.returncode))
        for process in reversed(self.processes):
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
        if self.socket is not None:
            self.socket.close(linger=0)
        self.context.term()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work")
    parser.add_argument("--headless", action="store_true")
    parser.add_argument("--no-jack", action="store_true")
    parser.add_argument("--clients", type=int, default=1, help="more than 1: the multi-client soak")
    parser.add_argument("--bounce-folder", help="where the soak's bounces go (a small tmpfs keeps them bounded)")
    args = parser.parse_args()

    args.engine = os.path.abspath(args.engine)
    rng = random.Random(args.seed)
    run = Run(args)

    if args.clients > 1:
        return soak(args, run)
    systematic = systematic_requests()
    kinds = {"systematic": 0, "random": 0, "mutated": 0}

    try:
        env = run.start_helpers()
        run.start_engine(env)
        deadline = time.monotonic() + args.seconds
        while time.monotonic() < deadline:
            roll = rng.random()
            request = None
            if roll < 0.4:
                request = next(systematic, None)
                kind = "systematic"
            if request is None and roll < 0.75:
                request, kind = random_request(rng), "random"
            if request is None:
                request, kind = mutated_request(rng), "mutated"
            kinds[kind] += 1
            run.send(request, env)
    finally:
        run.stop()

    reports = [path for path in glob.glob(os.path.join(run.sanitizer_logs, "report*")) if os.path.getsize(path) > 0]
    print("executions: %d (%s) in %.0f s" % (run.executions, ", ".join("%s %d" % kv for kv in kinds.items()), args.seconds))
    print("systematic cases left: %s" % ("none" if next(systematic, None) is None else "some"))
    print("failures: %d" % len(run.failures))
    for failure in run.failures[:20]:
        print("  ", failure)
    print("sanitizer reports: %d" % len(reports))
    for path in reports[:5]:
        with open(path, errors="replace") as report:
            print(report.read()[:4000])
    return 1 if run.failures or reports else 0


def soak(args, run):
    from soak_clients import Soak

    failures, hangs = [], 0
    try:
        env = run.start_helpers()
        run.start_engine(env)
        clients = Soak(run, env, args.clients, args.seconds, args.seed, args.bounce_folder,
                       random_request, mutated_request, is_json_reply)
        clients.go()
        failures, hangs = clients.report()
    finally:
        run.stop()

    failures += run.failures
    reports = [path for path in glob.glob(os.path.join(run.sanitizer_logs, "report*")) if os.path.getsize(path) > 0]
    print("failures: %d" % len(failures))
    for failure in failures[:20]:
        print("  ", failure)
    print("sanitizer reports: %d" % len(reports))
    for path in reports[:5]:
        with open(path, errors="replace") as report:
            print(report.read()[:4000])
    return 1 if failures or hangs or reports else 0


if __name__ == "__main__":
    sys.exit(main())
