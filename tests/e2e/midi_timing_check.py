"""Run by hand (pytest midi_timing_check.py): not yet steady enough under load for the suite.
Live MIDI timing through a JACK device: drum notes injected at known intervals, their onsets found
in the engine's recorded output, and the intervals between the onsets compared with those at
which the notes arrived (the engine's own arrival stamps from the notes' "midi" notifications)."""

import random
import tempfile
import time

import numpy as np
import pytest

from conftest import DISCARD_WINDOW_S, Engine, start_jack, stop_jack
from midi_onsets import interval_errors, play_spaced_notes, record_templates, shortest_templates
from output_capture import OutputCapture

NOTES = 30
# The engine keeps intervals to well under this; the synthesiser then starts each voice on its own
# 64-frame grid, which adds up to one grid step to an interval.
ENGINE_TOLERANCE_S = 0.001
SYNTH_GRID_FRAMES = 64


@pytest.fixture(params=[512], ids=lambda size: f"{size}frames")
def playing_engine(request):
    """An engine playing through a private JACK server at the block size, and its recorder."""
    block_size = request.param
    name = f"tembrel-e2e-midi-{block_size}"
    jackd = start_jack(name, block_size)
    home = tempfile.TemporaryDirectory(prefix="tembrel-home-")
    engine = Engine(None, home.name, jack_server=name)
    capture = None
    try:
        engine.read_startup_lines()
        assert engine.lines[1] == "Initialization finished", engine.lines
        time.sleep(DISCARD_WINDOW_S + 0.1)
        capture = OutputCapture(name)
        yield engine, capture, block_size
    finally:
        if capture is not None:
            capture.close()
        engine.stop()
        stop_jack(jackd)
        home.cleanup()


def notes_after_interruptions(onsets, interruptions, rate):
    """The notes whose onsets lie within a tenth of a second after the device's time was
    interrupted (cycles skipped, or a stall of its timer): a note that arrived for a cycle that was
    never played on time can only sound in a later one, and the engine's block clock takes a few
    blocks to follow a device that fell behind."""
    hit = set()
    for position, frames in interruptions:
        for i, onset in enumerate(onsets):
            if position <= onset < position + frames + 0.1 * rate:
                hit.add(i)
    return hit


def test_notes_keep_the_intervals_at_which_they_arrived(playing_engine):
    engine, capture, block_size = playing_engine
    rate = capture.sample_rate
    templates = record_templates(engine, capture, max_seconds=0.3, wanted=2)
    assert templates, "no short drum sound"
    key = shortest_templates(templates, 1)[0]
    sound_seconds = len(templates[key].sound) / rate

    # Each note once the one before has faded, plus 1 to 20 ms: the notes fall at every offset
    # inside the device's blocks.
    generator = random.Random(block_size)
    gaps = [sound_seconds + 0.02 + generator.uniform(0.001, 0.020) for _ in range(NOTES - 1)]
    subscriber = engine.subscriber()
    onsets, stamps, _ = play_spaced_notes(engine, capture, subscriber, templates[key], key, gaps)
    assert len(onsets) == NOTES

    errors = interval_errors(onsets, stamps, rate)
    excused = notes_after_interruptions(onsets, capture.interrupted, rate)
    checked = [i for i in range(len(errors)) if i not in excused and i + 1 not in excused]
    assert len(checked) >= 0.8 * len(errors), f"the device's time was interrupted near {len(excused)} of {NOTES} notes"

    tolerance = ENGINE_TOLERANCE_S + SYNTH_GRID_FRAMES / rate
    worst = max(abs(errors[i]) for i in checked)
    assert worst <= tolerance, (f"worst interval error {1000 * worst:.3f} ms; errors in ms: "
                                f"{np.round(np.asarray(errors) * 1000, 3).tolist()}; onsets {onsets}; "
                                f"interruptions {capture.interrupted}")
