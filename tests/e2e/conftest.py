"""Fixtures that start the real engine under its own Xvfb with its own HOME."""

import json
import os
import subprocess
import tempfile
import time

import pytest
import zmq

from engine_log import EngineLog

REQUEST_PORT = 5562
PUBLISH_PORT = 5561
BINARY = os.environ.get("TEMBREL_BINARY",
                        os.path.join(os.path.dirname(__file__), "../../build/bin/Tembrel"))

# A SUB socket receives nothing for a while after connecting.
SUBSCRIBER_SETTLE_S = 0.3
# Requests within the first 100 ms of the responder are discarded.
DISCARD_WINDOW_S = 0.1


# Notifications the engine sends by itself (timers, device changes); tests that wait for one
# particular notification pass over these.
UNPROMPTED_KINDS = {"time", "inputLevel", "audioStatusChange", "midiStatusChange"}


def receive_notification(subscriber):
    """The next notification that is not one of the engine's unprompted ones (a zmq.Again when
    none comes within the socket's time-out)."""
    while True:
        text = subscriber.recv().decode()
        try:
            kind = json.loads(text).get("msg")
        except ValueError:
            return text
        if kind not in UNPROMPTED_KINDS:
            return text


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A failing test's report ends with the log of every engine still running."""
    outcome = yield
    report = outcome.get_result()
    if report.failed:
        try:
            for name, text in EngineLog.tails_of_open_logs():
                report.sections.append((name, text))
        except Exception as error:   # the report of the failure itself must not be lost
            report.sections.append(("engine logs", f"not available: {error!r}"))


def start_xvfb(*arguments):
    """A private X server, with the display number Xvfb chose itself: (process, display name)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", *arguments],
                            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    assert number, "Xvfb did not start"
    return xvfb, ":" + number


def stop_xvfb(xvfb):
    xvfb.terminate()
    xvfb.wait(timeout=10)


@pytest.fixture(scope="module")
def display():
    """A private X server, large enough for a 1600 x 1200 window."""
    xvfb, name = start_xvfb("-screen", "0", "1920x1200x24")
    yield name
    stop_xvfb(xvfb)


@pytest.fixture(scope="module")
def jack_server():
    """A private JACK server with the dummy driver (2 in, 2 out, 48 kHz, 512 frames), under a name
    of its own so that it never meets the machine's default server. Engines started with
    start_engine(jack=True) use it. The name is fixed: JACK's server registry has only a few slots,
    and a run that was killed leaves its entry behind, which the next server of the same name
    reclaims (a new name every run would use the slots up)."""
    name = "tembrel-e2e"
    jackd = start_jack(name, 512)
    yield name
    stop_jack(jackd)


def start_jack(name, block_size):
    """A private `jackd -d dummy` server at 48 kHz with the given block size, once it answers."""
    realtime = [] if os.geteuid() == 0 else ["-r"]
    jackd = subprocess.Popen(["jackd", "-n", name, *realtime, "-d", "dummy", "-r", "48000", "-p", str(block_size)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, JACK_DEFAULT_SERVER=name)
    subprocess.run(["jack_wait", "-w", "-t", "10"], env=env, check=True, stdout=subprocess.DEVNULL)
    return jackd


def stop_jack(jackd):
    jackd.terminate()
    jackd.wait(timeout=10)


@pytest.fixture
def home():
    with tempfile.TemporaryDirectory(prefix="tembrel-home-") as path:
        yield path


class Engine:
    """One running engine process with its standard output lines and its sockets."""

    def __init__(self, display, home, args=(), cwd=None, jack_server=None):
        env = dict(os.environ, HOME=home)
        # Each engine deletes its scratch folder when it ends; a private TMPDIR keeps that folder
        # apart from every other engine on the machine.
        env["TMPDIR"] = os.path.join(home, "tmp")
        os.makedirs(env["TMPDIR"], exist_ok=True)
        if jack_server is not None:
            env["JACK_DEFAULT_SERVER"] = jack_server
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("DISPLAY", None)
        if display is not None:
            env["DISPLAY"] = display
        self.context = zmq.Context()
        # The engine's log lines go to its standard error; they are kept for a failing test's report.
        self.log = EngineLog()
        self.process = subprocess.Popen([BINARY, *args], stdout=subprocess.PIPE,
                                        stderr=self.log.file, env=env, cwd=cwd or home,
                                        text=True)
        self.log.process = self.process
        self.lines = []
        self._request = None
        self.request_timeout_ms = 5000

    def read_startup_lines(self):
        for _ in range(2):
            self.lines.append(self.process.stdout.readline().rstrip("\n"))
        return self.lines

    def wait_ready(self):
        """Waits for both start-up lines and for the end of the discard window."""
        self.read_startup_lines()
        assert self.lines[1] == "Initialization finished", self.lines
        time.sleep(DISCARD_WINDOW_S + 0.1)
        return self

    def request_socket(self):
        socket = self.context.socket(zmq.REQ)
        socket.setsockopt(zmq.LINGER, 0)
        socket.setsockopt(zmq.RCVTIMEO, self.request_timeout_ms)
        socket.connect(f"tcp://127.0.0.1:{REQUEST_PORT}")
        return socket

    def request(self, payload):
        """Sends one request (bytes, str or a list of frames) and returns the reply text."""
        if self._request is None:
            self._request = self.request_socket()
        if isinstance(payload, list):
            self._request.send_multipart(payload)
        else:
            self._request.send(payload.encode() if isinstance(payload, str) else payload)
        return self._request.recv().decode("utf-8", errors="surrogateescape")

    def subscriber(self):
        socket = self.context.socket(zmq.SUB)
        socket.setsockopt(zmq.LINGER, 0)
        socket.setsockopt(zmq.RCVTIMEO, 3000)
        socket.setsockopt(zmq.SUBSCRIBE, b"")
        socket.connect(f"tcp://127.0.0.1:{PUBLISH_PORT}")
        time.sleep(SUBSCRIBER_SETTLE_S)
        return socket

    def wait(self, timeout):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.process.poll() is None:
            try:
                self.request('{"cmd":"quit"}')
                self.process.wait(timeout=10)
            except Exception:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.context.destroy(linger=0)
        self.log.close()


@pytest.fixture
def start_engine(request, display, home):
    """Starts engines on demand and makes sure every one of them ends with the test."""
    engines = []

    def start(args=(), home_dir=None, cwd=None, headless=False, jack=False):
        jack_name = request.getfixturevalue("jack_server") if jack else None
        engine = Engine(None if headless else display, home_dir or home, args, cwd, jack_name)
        engines.append(engine)
        return engine

    yield start
    for engine in engines:
        engine.stop()


@pytest.fixture
def engine(start_engine):
    return start_engine().wait_ready()


@pytest.fixture
def jack_engine(start_engine):
    """An engine playing through the module's private JACK server."""
    return start_engine(jack=True).wait_ready()


@pytest.fixture
def capture(jack_engine, jack_server):
    """Records what the engine plays."""
    from output_capture import OutputCapture
    recorder = OutputCapture(jack_server)
    yield recorder
    recorder.close()
