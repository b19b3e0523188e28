"""WAV files for the end-to-end tests: the ones they write for the engine to play, and reading the
engine's 24-bit renders."""

import wave

import numpy as np

RATE = 48000  # the private JACK server's rate


def mono_wav(path, samples, rate=RATE):
    """A mono 16-bit file of the samples (floats, clipped to -1..1)."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes((np.clip(samples, -1, 1) * 32767).astype("<i2").tobytes())


def sine_wav(path, frequency, seconds, rate=RATE):
    """A mono 16-bit file of a sine at half scale."""
    t = np.arange(int(seconds * rate)) / rate
    mono_wav(path, 0.5 * np.sin(2 * np.pi * frequency * t), rate)


def read_wav_channels(path):
    """(rate, bytes per sample, one float signal per channel) of a 24-bit file."""
    with wave.open(path, "rb") as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        raw = w.readframes(w.getnframes())
    assert width == 3
    bytes_ = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3)
    values = (bytes_[:, 0].astype(np.int32) | (bytes_[:, 1].astype(np.int32) << 8)
              | (bytes_[:, 2].astype(np.int32) << 16))
    values = np.where(values >= 1 << 23, values - (1 << 24), values).astype(np.float64) / (1 << 23)
    return rate, width, values.reshape(-1, channels).T


def read_wav(path):
    """(rate, bytes per sample, channels summed to one float signal)."""
    rate, width, channels = read_wav_channels(path)
    return rate, width, channels.sum(axis=0)
