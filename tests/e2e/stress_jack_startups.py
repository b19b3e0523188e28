"""Start-ups of the engine beside another JACK server that starts and stops all the while: libjack
can fault in a process that lists ports while another server comes or goes, and the engine must
still reach "started" every time. Engines start several at a time, each in a network namespace of
its own (so their fixed ports never meet), all on one private JACK server.

TEMBREL_STARTUPS sets the number of start-ups (50 by default). It is not in the ctest suite (one
start-up in three runs of 20 hung past its limit, cause not yet found). By hand:
  TEMBREL_BINARY=build/bin/Tembrel unshare -n -m sh -c 'mount -t tmpfs tmpfs /dev/shm && ip link set lo up && exec /usr/bin/python3 -m pytest -s tests/e2e/stress_jack_startups.py'
The time limits are wide: on a loaded machine one start-up can take tens of seconds."""

import os
import random
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

from conftest import BINARY

START_UPS = int(os.environ.get("TEMBREL_STARTUPS", "50"))
AT_ONCE = 3
STABLE_SERVER = "tembrel-e2e-startups"
CHURNING_SERVER = "tembrel-e2e-churn"


def jackd(name):
    realtime = [] if os.geteuid() == 0 else ["-r"]
    return subprocess.Popen(["jackd", "-n", name, *realtime, "-d", "dummy", "-r", "48000", "-p", "512"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop_server(server):
    server.terminate()
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def churn(stop, counter):
    """Starts and stops the other server until told to stop."""
    rng = random.Random(7)
    while not stop.is_set():
        server = jackd(CHURNING_SERVER)
        time.sleep(rng.uniform(0.05, 0.4))
        stop_server(server)
        counter.append(1)
        time.sleep(rng.uniform(0.0, 0.1))


def start_up_once(index):
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="tembrel-startup-") as home:
        probe = os.path.join(os.path.dirname(__file__), "startup_probe.py")
        result = subprocess.run(
            ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"', "probe",
             sys.executable, probe, BINARY, home],
            env=dict(os.environ, JACK_DEFAULT_SERVER=STABLE_SERVER),
            capture_output=True, text=True, timeout=300)
        return index, result.returncode, result.stderr.strip()[-300:], round(time.monotonic() - started, 2)


@pytest.mark.skipif(subprocess.run(["unshare", "-n", "true"]).returncode != 0,
                    reason="needs network namespaces")
def test_every_start_up_reaches_started_while_another_jack_server_comes_and_goes():
    stable = jackd(STABLE_SERVER)
    env = dict(os.environ, JACK_DEFAULT_SERVER=STABLE_SERVER)
    subprocess.run(["jack_wait", "-w", "-t", "10"], env=env, check=True, stdout=subprocess.DEVNULL)

    stop, cycles = threading.Event(), []
    churner = threading.Thread(target=churn, args=(stop, cycles))
    churner.start()
    try:
        with ThreadPoolExecutor(AT_ONCE) as pool:
            results = list(pool.map(start_up_once, range(START_UPS)))
    finally:
        stop.set()
        churner.join()
        stop_server(stable)

    failures = [r for r in results if r[1] != 0]
    print("start-up times:", [r[3] for r in results], "server cycles:", len(cycles))
    assert not failures, f"{len(failures)} of {START_UPS} start-ups failed:\n" + "\n".join(map(str, failures))
    assert len(cycles) > 10, "the other server hardly came and went"
