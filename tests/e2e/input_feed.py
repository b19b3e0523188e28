"""Feeds a known signal into the engine's JACK input ports through a client of the test's own on
the private JACK server, and reads back what the engine recorded."""

import threading
import time
import wave

import jack
import numpy as np

# Frame n of the feed carries (n mod PERIOD) / PERIOD - 0.5: every value is exact in a 24-bit
# file, and a stretch of the feed tells by its first value which frames it holds.
PERIOD = 65536


def feed_value(n):
    return (np.asarray(n) % PERIOD) / PERIOD - 0.5


class InputFeed:
    """Writes the counting signal to every input port of the engine, one frame after another
    without a gap, for as long as it lives."""

    def __init__(self, server_name, timeout=10.0):
        self.client = jack.Client("tembrel-e2e-feed", servername=server_name)
        self.sample_rate = self.client.samplerate
        self.outputs = [self.client.outports.register(f"out_{i}") for i in range(2)]
        self.frames_fed = 0
        self.xruns = 0
        self.lock = threading.Lock()
        self.client.set_process_callback(self._process)
        self.client.set_xrun_callback(self._xrun)
        self.client.activate()
        self._connect_engine_inputs(timeout)

    def _process(self, frames):
        block = feed_value(np.arange(self.frames_fed, self.frames_fed + frames)).astype(np.float32)
        for port in self.outputs:
            port.get_array()[:] = block
        with self.lock:
            self.frames_fed += frames

    def _xrun(self, delay):
        self.xruns += 1

    def _connect_engine_inputs(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            inputs = [p for p in self.client.get_ports(is_input=True, is_audio=True)
                      if not p.name.startswith(("system:", "tembrel-e2e-"))]
            if inputs or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        assert inputs, "the engine has no JACK input ports"
        # The engine may hold more than one JACK client (one only lists devices); every one of
        # them is fed, input n from output n.
        for port in inputs:
            channel = int(port.shortname.rsplit("_", 1)[-1]) - 1 if port.shortname[-1].isdigit() else 0
            self.client.connect(self.outputs[channel % len(self.outputs)], port)

    def seconds_fed(self):
        """The server's clock: how long the feed has run, in its frames."""
        return self.frames_fed / self.sample_rate

    def wait_until(self, seconds, timeout=60.0):
        """Waits until the server's clock, not the wall clock, reads the given time: on a loaded
        machine the dummy server's cycles fall behind the wall clock, and what the engine records
        or stamps follows the server's clock."""
        deadline = time.monotonic() + timeout
        while self.seconds_fed() < seconds:
            assert time.monotonic() < deadline, "the JACK server stopped running"
            time.sleep(0.002)

    def wait_for_seconds(self, seconds, timeout=60.0):
        self.wait_until(self.seconds_fed() + seconds, timeout)

    def close(self):
        self.client.deactivate()
        self.client.close()


def read_wav(path):
    """The frames of a 24-bit WAV file as floats (first channel), after checking that the header
    claims exactly the data the file holds."""
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 3
        frames = w.getnframes()
        channels = w.getnchannels()
        raw = w.readframes(frames)
        rate = w.getframerate()
    assert len(raw) == frames * channels * 3, "the header claims more than the file holds"
    data = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
    values = data[:, 0] | (data[:, 1] << 8) | (data[:, 2] << 16)
    values = np.where(values >= 1 << 23, values - (1 << 24), values)
    return (values / float(1 << 23)).reshape(-1, channels)[:, 0], rate


def fed_stretch(signal, block_skips_allowed=False):
    """Checks that the recorded signal is an unbroken stretch of the feed and returns the feed
    frame (modulo PERIOD) it starts with and the number of fed frames missing inside it. Where
    the JACK server reported an xrun, whole JACK cycles can be out of step: one the engine was not
    given is missing, and one the feed did not write in time reaches the engine as the feed's
    previous cycle again. With block_skips_allowed, jumps forward or back by whole cycles are
    accepted (but nothing else: no altered or partly lost frames), and a repeated cycle counts as
    frames missing less than none."""
    assert len(signal) > 0
    counter = np.round((signal + 0.5) * PERIOD).astype(np.int64)
    assert np.all(np.abs((counter / PERIOD - 0.5) - signal) <= 1.0 / (1 << 22)), "the take holds values the feed never had"
    steps = (np.diff(counter) + PERIOD // 2) % PERIOD - PERIOD // 2
    breaks = np.nonzero(steps != 1)[0]
    if block_skips_allowed:
        breaks = [b for b in breaks if (steps[b] - 1) % 512 != 0]
    if len(breaks):
        g = breaks[0] + 1
        raise AssertionError(f"the take breaks off the feed at sample {g} of {len(signal)}: "
                             f"{counter[max(0, g - 2):g + 4]}")
    skipped = int(np.sum(steps[steps != 1] - 1))
    return int(counter[0]), skipped
