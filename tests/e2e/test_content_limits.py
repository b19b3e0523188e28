"""Clip states and MIDI content as a hostile client might send them: nested too deep, too many
events or messages. Each is refused with a clear error while the engine keeps serving, and a large
file within the limits is read without holding up other clients."""

import base64
import json
import struct
import time

import pytest
import zmq

OK = '{"result": "ok"}'
MAX_DEPTH = 64
MAX_MIDI_EVENTS = 1 << 18
MAX_MIDI_TRACKS = 256
MAX_MIDI_MESSAGES = 1024


def error(code):
    return '{"result": "error", "error":"%s"}' % code


def b64(data):
    return base64.b64encode(data).decode()


def nested(tag, start, depth):
    """An element of the tag (its start tag and what comes first in it given) holding elements
    inside one another, `depth` levels in all."""
    return start + "<A>" * (depth - 1) + "</A>" * (depth - 1) + "</" + tag + ">"


def chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def dense_midi_file(notes, tracks=1):
    """A type 1 file: a tempo track, then `tracks` tracks of `notes` short notes each, written with
    running status (three bytes an event)."""
    tempo = b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00"
    body = bytearray(b"\x00\x90\x3c\x64\x01\x3c\x00")
    for n in range(1, notes):
        key = 36 + n % 48
        body += bytes((0, key, 100, 1, key, 0))
    body += b"\x00\xff\x2f\x00"
    music = chunk(b"MTrk", bytes(body))
    return chunk(b"MThd", struct.pack(">HHH", 1, tracks + 1, 480)) + chunk(b"MTrk", tempo) + music * tracks


def wait_for_log(engine, text, timeout_s=30):
    deadline = time.monotonic() + timeout_s
    while text not in engine.log.tail(50):
        assert time.monotonic() < deadline, f"the engine never logged {text!r}"
        time.sleep(0.01)


@pytest.mark.parametrize("depth, reply", [
    (MAX_DEPTH, OK),
    (MAX_DEPTH + 1, error("invalidClip")),
    (30000, error("invalidClip")),
    (1000000, error("invalidClip")),
])
@pytest.mark.parametrize("command", [
    {"cmd": "insertSongClip", "track": 0},
    {"cmd": "insertListenerClip"},
])
def test_clip_states_nested_beyond_the_limit_are_refused_and_the_engine_keeps_serving(engine, command, depth, reply):
    request = dict(command, clip=nested("MIDICLIP", '<MIDICLIP length="1">', depth))
    assert engine.request(json.dumps(request)) == reply
    assert engine.request('{"cmd":"echo","still":"serving"}') == '{"cmd":"echo","still":"serving"}'


@pytest.mark.parametrize("depth, reply", [
    (MAX_DEPTH, OK),
    (MAX_DEPTH + 1, error("invalidTempoSequence")),
    (1000000, error("invalidTempoSequence")),
])
def test_tempo_sequences_nested_beyond_the_limit_are_refused(engine, depth, reply):
    xml = nested("TEMPOSEQUENCE", '<TEMPOSEQUENCE><TEMPO startBeat="0" bpm="90"/>', depth)
    assert engine.request(json.dumps({"cmd": "setSongTempo", "xml": xml})) == reply
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'


@pytest.mark.parametrize("command", [
    {"cmd": "insertSongClip", "track": 0},
    {"cmd": "insertListenerClip"},
])
def test_midi_files_beyond_the_limits_are_refused_with_the_reason(engine, command):
    engine.request('{"cmd":"echo"}')
    engine._request.setsockopt(zmq.RCVTIMEO, 60000)
    # The tempo track holds two events, the notes two each.
    too_many_events = dense_midi_file(MAX_MIDI_EVENTS // 2)
    assert engine.request(json.dumps(dict(command, midi=b64(too_many_events)))) == \
        '{"result": "error", "error":"badMidiData","msg":"The file holds more than %d events."}' % MAX_MIDI_EVENTS
    too_many_tracks = dense_midi_file(1, tracks=MAX_MIDI_TRACKS)
    assert engine.request(json.dumps(dict(command, midi=b64(too_many_tracks)))) == \
        '{"result": "error", "error":"badMidiData","msg":"The file holds more than %d tracks."}' % MAX_MIDI_TRACKS
    assert engine.request(json.dumps(dict(command, midi=b64(dense_midi_file(1, tracks=MAX_MIDI_TRACKS - 1))))) == OK


def test_a_midi_array_beyond_the_limit_is_refused_and_one_at_the_limit_is_sent(engine):
    note_off = 0x80 | (60 << 16)
    refused = engine.request(json.dumps({"cmd": "midi", "data": [note_off] * (MAX_MIDI_MESSAGES + 1)}))
    assert refused == '{"result": "error", "error":"badMidiData","msg":"A request may hold at most %d messages."}' % MAX_MIDI_MESSAGES
    assert engine.request(json.dumps({"cmd": "midi", "data": [note_off] * MAX_MIDI_MESSAGES})) == OK


def test_other_clients_are_answered_while_a_large_midi_file_is_inserted(engine):
    # The largest file the limits allow: a tempo track of two events and notes of two events each.
    request = json.dumps({"cmd": "insertSongClip", "track": 0, "midi": b64(dense_midi_file((MAX_MIDI_EVENTS - 4) // 2))})
    inserter = engine.request_socket()
    inserter.setsockopt(zmq.RCVTIMEO, 120000)
    echoer = engine.request_socket()

    inserter.send(request.encode())
    wait_for_log(engine, "LongRequestRunner: serving a request of %d bytes" % len(request))
    echoer.send(b'{"cmd":"echo","while":"inserting"}')
    assert echoer.recv().decode() == '{"cmd":"echo","while":"inserting"}'
    assert inserter.poll(0) == 0, "the insertion was over before the echo was answered"
    assert inserter.recv().decode() == OK
