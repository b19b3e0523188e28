/*
 * Converts short MIDI messages to and from the protocol's packed 32-bit integer. Packing splits
 * the status byte into a type byte and a channel byte. Unpacking adds them back, works out the
 * message length from the status, and builds the message from that many of the status and two data
 * bytes.
 */
#include "PackedMidi.h"

namespace
{
    juce::uint32 rawByteOrZero (const juce::MidiMessage& message, int index) noexcept
    {
        // Never read past the message: missing bytes count as 0.
        return index < message.getRawDataSize() ? (juce::uint32) message.getRawData()[index] : 0u;
    }

    int packedByte (int packed, int index) noexcept
    {
        return (int) (((juce::uint32) packed >> (8 * index)) & 0xffu);
    }
}

int midiMessageToPackedInt (const juce::MidiMessage& message)
{
    auto status = rawByteOrZero (message, 0);
    // Worked example: a note on with status 0x92, key 0x3C and velocity 0x64 gives 0x90 | 0x02 <<
    // 8 | 0x3C << 16 | 0x64 << 24 = 0x643C0290.
    auto packed = (status & 0xf0u)
                | ((status & 0x0fu) << 8)
                | (rawByteOrZero (message, 1) << 16)
                | (rawByteOrZero (message, 2) << 24);

    // The protocol carries the bits, so a second data byte of 0x80 or above gives a negative int.
    return (int) packed;
}

int packedMidiStatusByte (int packed) noexcept
{
    // Adding rather than or-ing lets byte 0 carry the whole status while byte 1 is zero; the mask
    // wraps overflow, so 0xF0 + 0x20 gives 0x10.
    return (packedByte (packed, 0) + packedByte (packed, 1)) & 0xff;
}

bool isPackedMidiStatusValid (int packed) noexcept
{
    return packedMidiStatusByte (packed) >= 0x80;
}

int shortMidiMessageLength (int statusByte) noexcept
{
    // Setting the top bit maps a data byte to the status it would be, so 0x40 is looked up as 0xC0
    // and gives 2.
    auto status = (statusByte & 0x7f) | 0x80;

    if (status < 0xc0 || (status >= 0xe0 && status < 0xf0))
        return 3;

    if (status < 0xe0)
        return 2;

    switch (status)
    {
        case 0xf1: return 2;   // time code quarter frame
        case 0xf2: return 3;   // song position pointer
        case 0xf3: return 2;   // song select
        default:   return 1;
    }
}

juce::MidiMessage packedIntToMidiMessage (int packed)
{
    auto status = packedMidiStatusByte (packed);

    if (status == 0xf0)
    {
        const juce::uint8 emptySysEx[] = { 0xf0, 0xf7 };
        return juce::MidiMessage (emptySysEx, 2, 0.0);
    }

    const juce::uint8 bytes[] = { (juce::uint8) status,
                                  (juce::uint8) packedByte (packed, 2),
                                  (juce::uint8) packedByte (packed, 3) };

    return juce::MidiMessage (bytes, shortMidiMessageLength (status), 0.0);
}
