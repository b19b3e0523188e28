"""Records the engine's audio output on the test's own private JACK server, and measures what it
recorded.

The recording is done by tembrel-output-recorder (built beside the engine), a JACK client of its
own: a recorder running inside this Python process lost whole JACK cycles whenever the test's own
code held the interpreter's lock, and everything after a lost cycle moved."""

import os
import subprocess
import tempfile
import time

import numpy as np

RECORDER_NAME = "tembrel-output-recorder"


def recorder_path():
    """The recorder next to the engine under test."""
    binary = os.environ.get("TEMBREL_BINARY",
                            os.path.join(os.path.dirname(__file__), "../../build/bin/Tembrel"))
    return os.path.join(os.path.dirname(os.path.abspath(binary)), RECORDER_NAME)


def cycle_positions(frame_times, lengths):
    """Where each recorded cycle belongs, in frames from the first one, from the frame times the
    recorder read in each cycle. A recorder that ran late reads the frame time of the cycle after
    its own (two cycles then seem to start at once), so a cycle never starts later than the one
    after it allows; cycles the server skipped leave room between their neighbours."""
    times = np.asarray(frame_times, dtype=np.int64)
    lengths = np.asarray(lengths, dtype=np.int64)
    if len(times) == 0:
        return times
    # Frame times wrap around at 2^32; the differences between neighbours do not.
    steps = (np.diff(times) + 2**31) % 2**32 - 2**31
    times = np.concatenate([[0], np.cumsum(steps)])
    for i in range(len(times) - 2, -1, -1):
        times[i] = min(times[i], times[i + 1] - lengths[i])
    return times - times[0]


def stalls(positions, woke_at_us, sample_rate, window=8, threshold_s=0.0005):
    """The cycles (indices) at which the device's time fell behind the clock: a device paced by a
    timer whose thread was held up plays its next cycle late and stays behind. How far each cycle
    woke behind its frame position drifts with the load, so a stall is a rise of the earliest such
    lag over the next few cycles, which a single late wake-up does not make."""
    lag = (np.asarray(woke_at_us, dtype=np.float64) * 1e-6) - np.asarray(positions, dtype=np.float64) / sample_rate
    floor = np.array([lag[i:i + window].min() for i in range(len(lag))])
    return [i + 1 for i in range(len(floor) - 1) if floor[i + 1] - floor[i] > threshold_s]


def place_cycles(recorded, frame_times, lengths, woke_at_us=None, sample_rate=48000):
    """The recorded samples with silence where the server skipped cycles, and the places where the
    device's time was interrupted, as (position, frames): cycles the server skipped, and (with 0
    frames) stalls of the device (see stalls())."""
    positions = cycle_positions(frame_times, lengths)
    if len(positions) == 0:
        return recorded, []
    total = int(positions[-1] + lengths[-1])
    signal = np.zeros(total, dtype=np.float32)
    starts = np.concatenate([[0], np.cumsum(lengths)[:-1]]).astype(np.int64)
    interruptions = []
    for i, (position, start, length) in enumerate(zip(positions, starts, lengths)):
        signal[position:position + length] = recorded[start:start + length]
        end = position + length
        if i + 1 < len(positions) and positions[i + 1] > end:
            interruptions.append((int(end), int(positions[i + 1] - end)))
    if woke_at_us is not None:
        interruptions += [(int(positions[i]), 0) for i in stalls(positions, woke_at_us, sample_rate)]
    return signal, sorted(interruptions)


class OutputCapture:
    """Sums the engine's output ports into one signal between start() and stop()."""

    def __init__(self, server_name, timeout=10.0):
        env = dict(os.environ, JACK_DEFAULT_SERVER=server_name)
        self.process = subprocess.Popen([recorder_path()], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=env, text=True, bufsize=1)
        self.folder = tempfile.TemporaryDirectory(prefix="tembrel-capture-")
        self.path = os.path.join(self.folder.name, "output.f32")
        ready = self.process.stdout.readline().split()
        assert ready[:1] == ["ready"], f"the output recorder did not start: {ready}"
        self.sample_rate = int(ready[1])
        self.interrupted = []
        self._connect_engine_outputs(timeout)

    def _command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        assert answer and not answer.startswith("error"), f"output recorder, {line!r}: {answer!r}"
        return answer.split()

    def _connect_engine_outputs(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            connected = int(self._command("connect")[1])
            if connected or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        assert connected, "the engine has no JACK output ports"

    def start(self):
        self._command("start " + self.path)

    def stop(self):
        """The signal recorded since start(), with silence where the server skipped cycles; the
        places where the device's time was interrupted are in `interrupted` (see place_cycles)."""
        frames = int(self._command("stop")[1])
        recorded = np.fromfile(self.path, dtype=np.float32)
        assert len(recorded) == frames, f"{len(recorded)} of {frames} frames read back"
        cycles = np.fromfile(self.path + ".frames", dtype=[("frame", "<u4"), ("frames", "<u4"), ("woke", "<u8")])
        signal, self.interrupted = place_cycles(recorded, cycles["frame"], cycles["frames"], cycles["woke"],
                                                self.sample_rate)
        return signal

    def record(self, seconds):
        self.start()
        time.sleep(seconds)
        return self.stop()

    def close(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.close()
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.folder.cleanup()


def rms(signal):
    return float(np.sqrt(np.mean(np.square(signal)))) if len(signal) else 0.0


def strongest_frequency(signal, sample_rate, low, high):
    """The frequency of the strongest spectral peak between low and high Hz, refined between
    bins by a parabola through the peak and its neighbours."""
    padded = len(signal) * 4
    spectrum = np.abs(np.fft.rfft(signal * np.hanning(len(signal)), padded))
    freqs = np.fft.rfftfreq(padded, 1.0 / sample_rate)
    band = np.where((freqs >= low) & (freqs <= high))[0]
    i = band[np.argmax(spectrum[band])]
    a, b, c = np.log(spectrum[i - 1:i + 2] + 1e-20)
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    return float(freqs[i] + offset * (freqs[1] - freqs[0]))
