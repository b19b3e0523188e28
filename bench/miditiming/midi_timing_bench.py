#!/usr/bin/python3
"""Live MIDI timing: 200 notes injected at random intervals (the length of a short drum sound plus 1 to
20 ms, so that every note is found in the output on its own) while the engine plays
through a JACK dummy device; the error of the intervals between the notes' onsets in the captured
output against the intervals at which they were sent (the engine's arrival stamps, and the client's
own send times for reference). Prints p50, p99 and max of the absolute errors per block size.

The baseline is the ideal: every interval kept exactly (error 0); the goal is p99 at most 1 ms at
512 frames. Run under a private network and /dev/shm (it binds the engine's fixed ports and starts
its own JACK servers), e.g.
  unshare -n -m sh -c 'mount -t tmpfs tmpfs /dev/shm && ip link set lo up && \\
      bench/miditiming/midi_timing_bench.py [binary] [block sizes...]'
"""

import os
import random
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../tests/e2e"))
# The engine to measure: the first argument, else this build's.
os.environ["TEMBREL_BINARY"] = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                               os.path.join(HERE, "../../build/bin/Tembrel"))

import numpy as np  # noqa: E402

from conftest import DISCARD_WINDOW_S, Engine, start_jack, stop_jack  # noqa: E402
from midi_onsets import interval_errors, play_spaced_notes, record_templates, shortest_templates  # noqa: E402
from output_capture import OutputCapture  # noqa: E402

NOTES = 200


def describe(errors):
    e = np.abs(np.asarray(errors)) * 1000.0
    return f"p50 {np.percentile(e, 50):6.3f} ms   p99 {np.percentile(e, 99):6.3f} ms   max {e.max():6.3f} ms"


def measure(block_size):
    name = f"tembrel-midi-bench-{block_size}"
    jackd = start_jack(name, block_size)
    home = tempfile.mkdtemp(prefix="midi-bench-home-")
    engine = Engine(None, home, jack_server=name)
    capture = None
    try:
        engine.read_startup_lines()
        time.sleep(DISCARD_WINDOW_S + 0.2)
        capture = OutputCapture(name)
        rate = capture.sample_rate
        templates = record_templates(engine, capture, max_seconds=0.3, wanted=2)
        assert templates, "no short drum sound"
        key = shortest_templates(templates, 1)[0]
        sound = len(templates[key].sound)

        generator = random.Random(block_size)
        subscriber = engine.subscriber()
        # Each note after the sound of the one before has faded; the 1 to 20 ms on top put the
        # notes at every offset inside the device's blocks.
        gaps = [sound / rate + 0.02 + generator.uniform(0.001, 0.020) for _ in range(NOTES - 1)]
        onsets, stamps, sent = play_spaced_notes(engine, capture, subscriber, templates[key], key, gaps)

        print(f"{block_size} frames at {rate} Hz: {NOTES} notes of drum key {key}, each "
              f"{1000 * (sound / rate + 0.02):.0f} ms plus 1 to 20 ms after the one before")
        print("  against the engine's arrival stamps:  " + describe(interval_errors(onsets, stamps, rate)))
        print("  against the client's send times:      " + describe(interval_errors(onsets, sent, rate)))
        print("  ideal baseline: 0.000 ms at every percentile")
        # Skipped server cycles and device timer stalls move every onset after them; the figures
        # above keep the notes around them.
        print(f"  interruptions of the device's time while recording: {len(capture.interrupted)}")
    finally:
        if capture is not None:
            capture.close()
        engine.stop()
        stop_jack(jackd)
        subprocess.run(["rm", "-rf", home])


def main():
    print("engine: " + os.environ["TEMBREL_BINARY"])
    for size in [int(a) for a in sys.argv[2:]] or [512, 1024]:
        measure(size)


if __name__ == "__main__":
    main()
