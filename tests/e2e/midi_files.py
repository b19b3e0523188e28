"""Standard MIDI Files written byte by byte for the end-to-end tests."""

import struct


def vlq(value):
    """A MIDI variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def midi_file(notes, ticks=480, bpm=120.0, channel=0, messages=()):
    """A type 1 Standard MIDI File: a tempo track, then one track holding the notes (key, start beat,
    length in beats) on the channel (0 is MIDI channel 1), and the messages (beat, status without
    its channel, data bytes...) on it, such as controllers and program changes. A note off sorts
    before a note on at the same tick, so notes played back to back stay apart; other messages
    sort before both."""
    def chunk(kind, body):
        return kind + struct.pack(">I", len(body)) + body

    tempo = vlq(0) + b"\xff\x51\x03" + struct.pack(">I", int(60000000 / bpm))[1:] + vlq(0) + b"\xff\x2f\x00"
    events = [(int(beat * ticks), -1, bytes([status | channel, *data])) for beat, status, *data in messages]
    for key, start, length in notes:
        events.append((int(start * ticks), 1, bytes([0x90 | channel, key, 100])))
        events.append((int((start + length) * ticks), 0, bytes([0x80 | channel, key, 0])))
    events.sort()
    body, now = b"", 0
    for tick, _, data in events:
        body += vlq(tick - now) + data
        now = tick
    body += vlq(0) + b"\xff\x2f\x00"
    return chunk(b"MThd", struct.pack(">HHH", 1, 2, ticks)) + chunk(b"MTrk", tempo) + chunk(b"MTrk", body)
