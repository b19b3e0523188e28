"""Reading the engine's 24-bit WAV files for the end-to-end tests."""

import wave

import numpy as np


def read_wav(path):
    """(rate, bytes per sample, channels summed to one float signal)."""
    with wave.open(path, "rb") as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        raw = w.readframes(w.getnframes())
    assert width == 3
    bytes_ = np.frombuffer(raw, dtype=np.uint8).reshape(-1, 3)
    values = (bytes_[:, 0].astype(np.int32) | (bytes_[:, 1].astype(np.int32) << 8)
              | (bytes_[:, 2].astype(np.int32) << 16))
    values = np.where(values >= 1 << 23, values - (1 << 24), values).astype(np.float64) / (1 << 23)
    return rate, width, values.reshape(-1, channels).sum(axis=1)
