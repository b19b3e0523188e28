"""Audio clips heard on the listener through a private JACK dummy server (48 kHz, 512 frames): a long
MP3 inserted and played at once sounds from the first block, and a jump while playing is heard
within one block."""

import base64
import json
import os
import subprocess
import time
import wave

import numpy as np
import pytest

from midi_files import midi_file

OK = '{"result": "ok"}'
RATE = 48000
BLOCK = 512
TONE_HZ = 200.0


def send(engine, **request):
    return engine.request(json.dumps(request))


@pytest.fixture(scope="module")
def long_mp3(tmp_path_factory):
    """Five minutes of a steady tone, as an MP3 made by Debian's lame."""
    folder = tmp_path_factory.mktemp("mp3")
    source, target = str(folder / "tone.wav"), str(folder / "tone.mp3")
    t = np.arange(300 * RATE) / RATE
    with wave.open(source, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        samples = (0.5 * np.sin(2 * np.pi * TONE_HZ * t) * 32767).astype("<i2")
        w.writeframes(np.repeat(samples, 2).tobytes())
    subprocess.run(["lame", "--quiet", "-b", "128", source, target], check=True)
    os.remove(source)
    return target


def bands(signal):
    """The signal below 400 Hz and above 3 kHz."""
    spectrum = np.fft.rfft(signal)
    freqs = np.fft.rfftfreq(len(signal), 1.0 / RATE)
    low = np.fft.irfft(np.where(freqs < 400, spectrum, 0), len(signal))
    high = np.fft.irfft(np.where(freqs > 3000, spectrum, 0), len(signal))
    return low, high


def first_above(signal, fraction):
    magnitude = np.abs(signal)
    return int(np.argmax(magnitude > fraction * magnitude.max()))


def test_a_long_mp3_inserted_on_the_listener_and_played_at_once_sounds_from_the_start(jack_engine, capture, long_mp3):
    # A closed hi-hat on the click track marks the moment the listener starts playing.
    hihat = base64.b64encode(midi_file([(42, 0, 0.1)])).decode()
    assert send(jack_engine, cmd="insertListenerClip", track="click", pos=2.0, midi=hihat) == OK

    capture.start()
    assert send(jack_engine, cmd="insertListenerClip", audioFile=long_mp3, pos=0) == OK
    assert send(jack_engine, cmd="listenerPlay", start=2.0, end=3.0) == OK
    time.sleep(1.5)
    signal = capture.stop()

    low, high = bands(signal)
    assert np.abs(high).max() > 0.01, "the hi-hat was not heard"
    assert np.abs(low).max() > 0.1, "the MP3 was not heard"
    click, tone = first_above(high, 0.3), first_above(low, 0.3)
    assert -0.005 <= (tone - click) / RATE <= 0.020, f"the MP3 sounded {1000 * (tone - click) / RATE:.1f} ms after the hi-hat"


def longest_silence(signal, excused):
    """The longest run of samples below -40 dB of full scale between the first and the last sound,
    leaving out the runs that touch a place where the server interrupted the device's time."""
    loud = np.abs(signal) > 0.01
    edges = np.nonzero(np.diff(loud.astype(np.int8)))[0] + 1
    runs = [(a, b) for a, b in zip(edges[:-1], edges[1:]) if not loud[a]]
    kept = [(a, b) for a, b in runs
            if not any(p - BLOCK <= b and a <= p + frames + BLOCK for p, frames in excused)]
    return max((b - a for a, b in kept), default=0)


def test_a_jump_while_playing_is_heard_within_one_block(jack_engine, capture, long_mp3):
    assert send(jack_engine, cmd="insertListenerClip", audioFile=long_mp3, pos=0) == OK

    capture.start()
    assert send(jack_engine, cmd="listenerPlay", start=1.0, end=290.0) == OK
    time.sleep(1.0)

    # Back, forward far into the file, back to its start (kept in memory; just after the silence
    # an MP3 begins with), and on within it.
    for position in (150.0, 20.0, 250.0, 0.05, 100.0):
        assert send(jack_engine, cmd="setListenerPosition", pos=position) == OK
        time.sleep(0.6)

    assert send(jack_engine, cmd="stop") == OK
    signal = capture.stop()

    # The tone only ever crosses zero between jumps: a gap is silence the engine played. Audio
    # clips are read from where a jump goes before the play head moves, so there is none; if that
    # read takes too long (a loaded machine), the jump still sounds from the block after it.
    assert np.abs(signal).max() > 0.1
    assert longest_silence(signal, capture.interrupted) <= BLOCK
