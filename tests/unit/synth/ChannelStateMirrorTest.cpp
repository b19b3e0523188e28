/*
 * Feeds raw MIDI messages through ChannelStateMirror::remember and compares the bytes of
 * getMessages against an expected replay, one table row per behaviour. The rows show several
 * rules. Notes and channel mode messages leave nothing. Each controller keeps only its last value.
 * Within a channel, controllers come in ascending number, then pitch bend, pressure and program.
 * Channels come in ascending order. Registered and non-registered parameters each replay with
 * their data, followed by the selection that was current at the end.
 */
#include "engine/synth/ChannelStateMirror.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Bytes = std::vector<std::vector<int>>;

    // Pads missing data bytes with 0. JUCE sizes a message from its status byte, so a two-byte
    // message such as 0xc0 keeps only its real bytes in getRawData.
    juce::MidiMessage message (const std::vector<int>& bytes)
    {
        return juce::MidiMessage (bytes[0], bytes.size() > 1 ? bytes[1] : 0, bytes.size() > 2 ? bytes[2] : 0, 0.0);
    }

    // Uses a fresh mirror for each case, so no state carries over between rows.
    Bytes replayOf (const Bytes& input)
    {
        daw::ChannelStateMirror mirror;

        for (auto& m : input)
            mirror.remember (message (m));

        Bytes result;

        for (auto& m : mirror.getMessages())
            result.push_back (std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize()));

        return result;
    }

    struct MirrorCase
    {
        const char* name;
        Bytes input, replay;
    };
}

TEST (ChannelStateMirror, ReplaysTheLastStateOfEachChannelInAnOrderThatRestoresIt)
{
    // In the set-again row, parameter 2 first gets 60 and later 66. It replays once, in its first
    // place, with 66. Parameter 0 follows with 12, and the trailing 101 0, 100 2 restores the
    // selection that was current at the end. In the null-parameter row, 127/127 is replayed as a
    // selection, but its data entry is not.
    const std::vector<MirrorCase> cases {
        { "nothing", {}, {} },
        { "notes leave no state", { { 0x90, 60, 100 }, { 0x80, 60, 0 } }, {} },
        { "the last value of a controller", { { 0xb2, 7, 100 }, { 0xb2, 7, 20 } }, { { 0xb2, 7, 20 } } },
        // Fine halves after coarse ones, bank select before the program.
        { "controllers in ascending order, then the program",
          { { 0xc0, 56 }, { 0xb0, 39, 127 }, { 0xb0, 7, 63 }, { 0xb0, 32, 1 }, { 0xb0, 0, 0 } },
          { { 0xb0, 0, 0 }, { 0xb0, 7, 63 }, { 0xb0, 32, 1 }, { 0xb0, 39, 127 }, { 0xc0, 56 } } },
        { "channels in order", { { 0xb5, 10, 0 }, { 0xb1, 10, 127 } }, { { 0xb1, 10, 127 }, { 0xb5, 10, 0 } } },
        { "pitch bend and pressure", { { 0xd3, 40 }, { 0xe3, 0, 0x50 } }, { { 0xe3, 0, 0x50 }, { 0xd3, 40 } } },
        { "channel mode messages leave no state", { { 0xb0, 123, 0 }, { 0xb0, 121, 0 } }, {} },
        // The tuning that "a" sends: coarse (parameter 2), then fine (parameter 1) in two halves.
        { "registered parameters, each with its data, then the selection that was current",
          { { 0xb4, 101, 0 }, { 0xb4, 100, 2 }, { 0xb4, 6, 64 }, { 0xb4, 101, 0 }, { 0xb4, 100, 1 }, { 0xb4, 6, 70 }, { 0xb4, 38, 5 } },
          { { 0xb4, 101, 0 }, { 0xb4, 100, 2 }, { 0xb4, 6, 64 },
            { 0xb4, 101, 0 }, { 0xb4, 100, 1 }, { 0xb4, 6, 70 }, { 0xb4, 38, 5 },
            { 0xb4, 101, 0 }, { 0xb4, 100, 1 } } },
        { "a parameter set again keeps its place and takes the new value",
          { { 0xb0, 101, 0 }, { 0xb0, 100, 2 }, { 0xb0, 6, 60 }, { 0xb0, 100, 0 }, { 0xb0, 6, 12 }, { 0xb0, 100, 2 }, { 0xb0, 6, 66 } },
          { { 0xb0, 101, 0 }, { 0xb0, 100, 2 }, { 0xb0, 6, 66 }, { 0xb0, 101, 0 }, { 0xb0, 100, 0 }, { 0xb0, 6, 12 },
            { 0xb0, 101, 0 }, { 0xb0, 100, 2 } } },
        { "non-registered parameters apart from registered ones of the same number",
          { { 0xb0, 99, 0 }, { 0xb0, 98, 2 }, { 0xb0, 6, 9 }, { 0xb0, 101, 0 }, { 0xb0, 100, 2 }, { 0xb0, 6, 64 } },
          { { 0xb0, 99, 0 }, { 0xb0, 98, 2 }, { 0xb0, 6, 9 }, { 0xb0, 101, 0 }, { 0xb0, 100, 2 }, { 0xb0, 6, 64 },
            { 0xb0, 101, 0 }, { 0xb0, 100, 2 } } },
        { "data entry with the null parameter selected goes nowhere",
          { { 0xb0, 101, 127 }, { 0xb0, 100, 127 }, { 0xb0, 6, 50 } },
          { { 0xb0, 101, 127 }, { 0xb0, 100, 127 } } },
    };

    // The case name is streamed with each failure so the failing row can be told apart.
    for (auto& c : cases)
        EXPECT_EQ (replayOf (c.input), c.replay) << c.name;
}
