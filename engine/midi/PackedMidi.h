#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*  A single short MIDI message travels through the protocol as one 32-bit integer:

        byte 0 (least significant)  status type: the status byte with its low four bits cleared
        byte 1                      channel 0 to 15: the low four bits of the status byte
        byte 2                      first data byte
        byte 3                      second data byte

    A note on for channel 3 (0-based 2), key 60, velocity 100 packs to the bytes 90 02 3C 64.
*/

/** Packs the first three raw bytes of a message. Bytes the message does not have (a program
    change, a channel pressure, a one-byte real-time message) read as 0, so a two-byte program
    change C1 05 packs to C0 01 05 00. A system-exclusive message packs its start: F0 and the first
    two bytes after it. An empty message packs to 0. */
int midiMessageToPackedInt (const juce::MidiMessage& message);

/** Builds a message with time stamp 0 from a packed integer.

    The status byte is (byte 0 + byte 1) & 0xFF, so an integer that carries the whole status byte
    in byte 0 and 0 in byte 1 gives the same message. The length follows from the status byte as
    for any short message (a status below 0x80 is looked up as status + 0x80); the message is made
    of that many bytes of (status, data 1, data 2) and the data bytes are taken as they are.

    A lone 0xF0 would start a system-exclusive message that never ends, so it becomes the empty
    system-exclusive message F0 F7 instead; every message built here is complete.

    Values whose status byte is no status byte (below 0x80) still produce a message of the looked-up
    length; callers that take the integer from outside check isPackedMidiStatusValid first. */
juce::MidiMessage packedIntToMidiMessage (int packed);

/** The status byte that packedIntToMidiMessage would use: (byte 0 + byte 1) & 0xFF. */
int packedMidiStatusByte (int packed) noexcept;

/** True when the packed integer's status byte is a real status byte (0x80 or above). */
bool isPackedMidiStatusValid (int packed) noexcept;

/** Number of bytes of the short message that starts with this status byte: 3 for 0x80-0xBF and
    0xE0-0xEF, 2 for 0xC0-0xDF, and 1, 2, 3, 2 for 0xF0-0xF3, 1 for 0xF4-0xFF. A byte below 0x80
    is looked up as byte + 0x80. */
int shortMidiMessageLength (int statusByte) noexcept;
