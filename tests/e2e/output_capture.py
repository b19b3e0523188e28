"""Records the engine's audio output through a JACK client of the test's own on the private
JACK server, and measures what it recorded."""

import threading
import time

import jack
import numpy as np


class OutputCapture:
    """Sums the engine's output ports into one signal while recording is on."""

    def __init__(self, server_name, timeout=10.0):
        self.client = jack.Client("tembrel-e2e-capture", servername=server_name)
        self.sample_rate = self.client.samplerate
        self.inputs = [self.client.inports.register(f"in_{i}") for i in range(2)]
        self.lock = threading.Lock()
        self.blocks = []
        self.recording = False
        self.client.set_process_callback(self._process)
        self.client.activate()
        self._connect_engine_outputs(timeout)

    def _process(self, frames):
        if self.recording:
            block = self.inputs[0].get_array() + self.inputs[1].get_array()
            with self.lock:
                self.blocks.append(block.copy())

    def _connect_engine_outputs(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            outputs = [p for p in self.client.get_ports(is_output=True, is_audio=True)
                       if not p.name.startswith(("system:", "tembrel-e2e-capture:"))]
            if outputs or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        assert outputs, "the engine has no JACK output ports"
        for port, inp in zip(outputs, self.inputs):
            self.client.connect(port, inp)

    def record(self, seconds):
        with self.lock:
            self.blocks = []
        self.recording = True
        time.sleep(seconds)
        self.recording = False
        with self.lock:
            return np.concatenate(self.blocks) if self.blocks else np.zeros(0, dtype=np.float32)

    def close(self):
        self.client.deactivate()
        self.client.close()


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
