"""Run inside a network namespace of its own: starts one engine, waits for its {"msg":"started"},
stops it ("quit" request or SIGTERM) and exits with 0 when both happened in time (1 otherwise, with
the reason on stderr). Each phase has a limit of its own; when one is passed, the stacks of every
thread of the engine (and of any child it has running, such as the JACK probe) are written to
stderr before it is killed, so a hang shows where it sits.
On stdout: one JSON line with the phase times ("started": seconds from the launch to the
notification, "stopped": seconds from the quit request or signal to the exit).
Usage: startup_probe.py BINARY HOME [quit|sigterm]"""

import json
import os
import signal
import subprocess
import sys
import threading
import time

import zmq

STARTED_LIMIT_S = float(os.environ.get("TEMBREL_STARTED_LIMIT_S", "60"))
STOPPED_LIMIT_S = float(os.environ.get("TEMBREL_STOPPED_LIMIT_S", "30"))
# Phases longer than this (three times this to "started") are reported on stderr, not failed.
SLOW_S = 10.0

binary, home = sys.argv[1], sys.argv[2]
stop_by = sys.argv[3] if len(sys.argv) > 3 else "quit"


class Collected:
    """Reads a pipe on a thread of its own, so that no read can block a phase past its limit."""

    def __init__(self, stream):
        self.lines = []
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            self.lines.append(line.rstrip("\n"))

    def tail(self, count=60):
        return self.lines[-count:]


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid:
                found.append(int(entry))
        except (OSError, IndexError, ValueError):
            pass
    return found


def command_line(pid):
    """The command line, or the name of a process that has none left (a zombie)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            line = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
        with open(f"/proc/{pid}/stat") as stat:
            name, state = stat.read().split("(", 1)[1].rsplit(")", 1)
        return line or f"{name}, state {state.split()[0]}"
    except (OSError, IndexError, ValueError):
        return "?"


def open_files(pid):
    found = {}
    try:
        for fd in sorted(os.listdir(f"/proc/{pid}/fd"), key=int):
            try:
                found[int(fd)] = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                pass
    except OSError:
        pass
    return found


def stacks_of(pid):
    """Every thread's stack of a live process, read by gdb."""
    try:
        result = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "set pagination off",
                                 "-ex", "thread apply all bt",
                                 # The engine's message loop state: whether a quit was posted and seen.
                                 "-ex", "print juce::MessageManager::instance->quitMessagePosted",
                                 "-ex", "print juce::MessageManager::instance->quitMessageReceived",
                                 # Its queue: the wake-up socket pair, the bytes in it, the messages.
                                 "-ex", "set print pretty off",
                                 "-ex", "print juce::InternalMessageQueue::singletonHolder.instance->msgpipe",
                                 "-ex", "print juce::InternalMessageQueue::singletonHolder.instance->bytesInSocket",
                                 "-ex", "print juce::InternalMessageQueue::singletonHolder.instance->queue.values.numUsed"],
                                capture_output=True, text=True, timeout=300)
        lines = [l for l in result.stdout.splitlines()
                 if l.startswith(("Thread ", "#", "$"))]
        return "\n".join(lines) or result.stdout + result.stderr
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"gdb failed: {error!r}"


def report_hang(engine, phase, limit, output, errors):
    print(f"engine {engine.pid}: no {phase} within {limit:.0f} s", file=sys.stderr)
    print(f"engine output: {output.tail()}", file=sys.stderr)
    print(f"engine log: {errors.tail()}", file=sys.stderr)
    print(f"open files: {open_files(engine.pid)}", file=sys.stderr)
    for pid in [engine.pid, *children_of(engine.pid)]:
        print(f"--- stacks of {pid} ({command_line(pid)}) ---", file=sys.stderr)
        print(stacks_of(pid), file=sys.stderr)
    sys.stderr.flush()


def wait_for_started(engine, subscriber, deadline):
    """The first notification, or None when the engine died or the deadline passed."""
    while time.monotonic() < deadline:
        try:
            return subscriber.recv().decode()
        except zmq.Again:
            if engine.poll() is not None:
                return None
    return None


def wait_for_exit(engine, deadline):
    try:
        return engine.wait(timeout=max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        return None


context = zmq.Context()
subscriber = context.socket(zmq.SUB)
subscriber.setsockopt(zmq.SUBSCRIBE, b"")
subscriber.setsockopt(zmq.RCVTIMEO, 500)
subscriber.setsockopt(zmq.LINGER, 0)
# Connected before the engine binds: ZeroMQ reconnects every 100 ms, well within the 250 ms the
# engine waits after binding before it publishes "started".
subscriber.connect("tcp://127.0.0.1:5561")

env = dict(os.environ, HOME=home, TMPDIR=home)
launched = time.monotonic()
engine = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
output, errors = Collected(engine.stdout), Collected(engine.stderr)
status, times = 1, {"stop": stop_by}
try:
    message = wait_for_started(engine, subscriber, launched + STARTED_LIMIT_S)
    if message is None:
        if engine.poll() is None:
            report_hang(engine, '"started"', STARTED_LIMIT_S, output, errors)
        else:
            print(f"engine ended with {engine.returncode} before \"started\", output {output.tail()}, "
                  f"log {errors.tail()}", file=sys.stderr)
    elif message != '{"msg":"started"}':
        print(f"first notification: {message}, output {output.tail()}", file=sys.stderr)
    else:
        times["started"] = round(time.monotonic() - launched, 2)
        requester = context.socket(zmq.REQ)
        requester.setsockopt(zmq.LINGER, 0)
        requester.connect("tcp://127.0.0.1:5562")
        time.sleep(0.15)   # usually past the responder's discard window
        stopping = time.monotonic()
        deadline = stopping + STOPPED_LIMIT_S
        if stop_by == "sigterm":
            engine.send_signal(signal.SIGTERM)
        else:
            # The discard window runs from the responder thread's own start, which on a loaded
            # machine can come well after "started": a discarded quit is sent again.
            while True:
                requester.send(b'{"cmd":"quit"}')
                if requester.poll(int(max(0.0, deadline - time.monotonic()) * 1000)) == 0:
                    print("no reply to quit", file=sys.stderr)
                    break
                times["reply"] = requester.recv().decode(errors="replace")
                if times["reply"] != '{"result": "discarded"}' or time.monotonic() >= deadline:
                    break
                time.sleep(0.05)
        code = wait_for_exit(engine, deadline)
        if code is None:
            report_hang(engine, "exit after " + stop_by, STOPPED_LIMIT_S, output, errors)
        else:
            times["stopped"] = round(time.monotonic() - stopping, 2)
            if times["stopped"] > SLOW_S or times["started"] > SLOW_S * 3:
                print(f"slow: {times}, engine log: {errors.tail(25)}", file=sys.stderr)
            # A JACK call given up at its limit: the engine went on without JACK, as it should.
            for line in errors.lines:
                if "did not return within" in line or "returned late" in line:
                    print(f"bounded: {line}", file=sys.stderr)
            status = 0 if code == 0 else 1
            if code != 0:
                print(f"exit code {code}, log {errors.tail()}", file=sys.stderr)
except Exception as error:
    print(f"engine {engine.pid}: {error!r}, exit {engine.poll()}", file=sys.stderr)
finally:
    if engine.poll() is None:
        for child in children_of(engine.pid):
            try:
                os.kill(child, signal.SIGKILL)
            except OSError:
                pass
        engine.kill()
        engine.wait()
    context.destroy(linger=0)
print(json.dumps(times))
sys.exit(status)
