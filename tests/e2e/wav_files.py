"""WAV files the tests write for the engine to play."""

import wave

import numpy as np

RATE = 48000  # the private JACK server's rate


def sine_wav(path, frequency, seconds, rate=RATE):
    """A mono 16-bit file of a sine at half scale."""
    t = np.arange(int(seconds * rate)) / rate
    samples = (0.5 * np.sin(2 * np.pi * frequency * t) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())
