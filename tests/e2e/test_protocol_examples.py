"""docs/protocol.md tried against the real engine: every row of its table of examples is sent in
turn and must be answered exactly as written."""

import pathlib
import re
import tempfile

import pytest

from conftest import Engine

REFERENCE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "protocol.md"


def documented_examples():
    """(request, reply) of every row of the table headed "request | reply", in order."""
    examples, in_table = [], False
    for line in REFERENCE.read_text().splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if cells is None:
            in_table = False
        elif cells == ["request", "reply"]:
            in_table = True
        elif in_table and not set("".join(cells)) <= set("-:"):
            request, reply = (re.fullmatch(r"`(.*)`", cell).group(1) for cell in cells)
            examples.append((request, reply))
    return examples


EXAMPLES = documented_examples()


@pytest.fixture(scope="module")
def example_engine(display):
    """One engine without an audio device for all examples, which are sent in the document's order."""
    with tempfile.TemporaryDirectory(prefix="tembrel-home-") as home:
        engine = Engine(display, home)
        engine.wait_ready()
        yield engine
        engine.stop()


def test_the_reference_has_examples():
    assert len(EXAMPLES) > 50


@pytest.mark.parametrize("request_text, reply", EXAMPLES, ids=[request[:60] for request, _ in EXAMPLES])
def test_each_documented_example_gets_its_documented_reply(example_engine, request_text, reply):
    assert example_engine.request(request_text) == reply
