/*
 * Checks firstMidiChannel on tables of raw MIDI bytes. Each case becomes a
 * juce::MidiMessageSequence. The expected value is the 1-based channel of the first channel
 * message, or 0 when there is none. System messages, SysEx and a message starting with a data byte
 * are passed over.
 */
#include "MidiBytes.h"

#include <engine/midi/FirstMidiChannel.h>

#include <gtest/gtest.h>

namespace
{
    struct ChannelCase
    {
        const char* name;
        std::vector<Bytes> events;
        int channel;
    };

    void PrintTo (const ChannelCase& c, std::ostream* out)   { *out << c.name; }

    const ChannelCase channelCases[] = {
        { "empty",                 {},                                             0 },
        { "noteOnChannel1",        { { 0x90, 0x3c, 0x64 } },                       1 },
        { "noteOnChannel16",       { { 0x9f, 0x3c, 0x64 } },                       16 },
        { "firstChannelWins",      { { 0xc4, 0x05 }, { 0x92, 0x3c, 0x64 } },       5 },
        { "systemMessagesSkipped", { { 0xf8 }, { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 }, { 0xb9, 0x07, 0x64 } }, 10 },
        { "sysExSkipped",          { { 0xf0, 0x7e, 0xf7 }, { 0xe2, 0x00, 0x40 } }, 3 },
        { "systemOnly",            { { 0xf8 }, { 0xfa }, { 0xf0, 0x01, 0xf7 } },   0 },
        { "dataByteFirstSkipped",  { { 0x12, 0x3c, 0x64 }, { 0x81, 0x3c, 0x00 } }, 2 },
    };

    class FirstMidiChannel : public testing::TestWithParam<ChannelCase> {};

    TEST_P (FirstMidiChannel, FindsChannelOfFirstChannelMessage)
    {
        juce::MidiMessageSequence sequence;
        // Timestamps rise by one per event, so the sequence keeps the listed order, which
        // firstChannelWins relies on.
        double time = 0.0;

        for (const auto& bytes : GetParam().events)
        {
            auto message = messageOf (bytes);
            message.setTimeStamp (time);
            sequence.addEvent (message);
            time += 1.0;
        }

        EXPECT_EQ (firstMidiChannel (sequence), GetParam().channel);
    }

    INSTANTIATE_TEST_SUITE_P (Table, FirstMidiChannel, testing::ValuesIn (channelCases),
                              [] (const auto& info) { return std::string (info.param.name); });
}
