"""Start-ups of the engine beside another JACK server that starts and stops all the while: libjack
can fault in a process that lists ports while another server comes or goes, and the engine must
still reach "started" every time, and end after "quit" or SIGTERM. Engines start several at a time,
each in a network namespace of its own (so their fixed ports never meet), all on one private JACK
server.

Each phase has a limit of its own (startup_probe.py: 60 s to "started", 30 s to the exit); an
engine that passes one has the stacks of all its threads written into the failure before it is
killed. TEMBREL_STARTUPS sets the number of start-ups (50 by default; the ctest suite runs 20).
By hand:
  TEMBREL_BINARY=build/bin/Tembrel unshare -n -m sh -c 'mount -t tmpfs tmpfs /dev/shm && ip link set lo up && exec /usr/bin/python3 -m pytest -s tests/e2e/stress_jack_startups.py'"""

import json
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
    """One start-up and stop; the stop alternates between a "quit" request and SIGTERM. The probe
    bounds each phase itself (and writes the engine's stacks when one passes its limit); the
    outer limit only covers a probe that could not even do that."""
    stop_by = "quit" if index % 2 == 0 else "sigterm"
    with tempfile.TemporaryDirectory(prefix="tembrel-startup-") as home:
        probe = os.path.join(os.path.dirname(__file__), "startup_probe.py")
        result = subprocess.run(
            ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"', "probe",
             sys.executable, probe, BINARY, home, stop_by],
            env=dict(os.environ, JACK_DEFAULT_SERVER=STABLE_SERVER),
            capture_output=True, text=True, timeout=600)
        try:
            times = json.loads(result.stdout.strip().splitlines()[-1])
        except (IndexError, ValueError):
            times = {}
        return index, result.returncode, times, result.stderr.strip()


def summary(seconds):
    if not seconds:
        return "none"
    return f"median {seconds[len(seconds) // 2]}, max {seconds[-1]} (of {len(seconds)})"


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
    started = sorted(r[2]["started"] for r in results if "started" in r[2])
    stopped = sorted(r[2]["stopped"] for r in results if "stopped" in r[2])
    print(f"server cycles: {len(cycles)}; seconds to \"started\": {summary(started)}; "
          f"seconds to exit after quit or SIGTERM: {summary(stopped)}")
    for index, code, times, errors in results:
        if code == 0 and errors:
            print(f"start-up {index}: {errors}")
    assert not failures, f"{len(failures)} of {START_UPS} start-ups failed:\n" + "\n\n".join(
        f"start-up {index} (stopped by {times.get('stop')}): exit {code}, {times}\n{errors}"
        for index, code, times, errors in failures)
    assert len(cycles) > 10, "the other server hardly came and went"
