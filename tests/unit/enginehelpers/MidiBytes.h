/*
 * Helpers for the MIDI tests that convert between raw bytes held as ints and juce::MidiMessage,
 * and pack four bytes into one int.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

using Bytes = std::vector<int>;

inline Bytes rawBytes (const juce::MidiMessage& message)
{
    return Bytes (message.getRawData(), message.getRawData() + message.getRawDataSize());
}

/** Packs four bytes, least significant first, the way the protocol carries them. */
inline int packBytes (int b0, int b1, int b2, int b3)
{
    /* Shifting as uint32 keeps a top byte of 0x80 or more from overflowing a signed int. */
    return (int) ((juce::uint32) b0 | ((juce::uint32) b1 << 8) | ((juce::uint32) b2 << 16) | ((juce::uint32) b3 << 24));
}

inline juce::MidiMessage messageOf (const Bytes& bytes)
{
    std::vector<juce::uint8> raw (bytes.begin(), bytes.end());
    return juce::MidiMessage (raw.data(), (int) raw.size(), 0.0);
}
