/*
 * Tests the packed-int form of MIDI in both directions, a round trip, and the status check. Four
 * bytes are packed least significant first: byte 0 holds the status with its low nibble cleared,
 * byte 1 holds that nibble, and bytes 2 and 3 hold the data. Unpacking adds bytes 0 and 1 back
 * into one status, so either split works. The message length then follows from that status.
 */
#include "MidiBytes.h"

#include <engine/midi/PackedMidi.h>

#include <gtest/gtest.h>

namespace
{
    struct PackCase
    {
        const char* name;
        Bytes message;
        Bytes packed;   // least significant byte first
    };

    void PrintTo (const PackCase& c, std::ostream* out)   { *out << c.name; }

    // For example, 0x92 0x3c 0x64 packs to 0x90, 0x02, 0x3c, 0x64. Missing data bytes are padded
    // with zero. SysEx keeps only the two bytes after 0xf0, so an empty SysEx stores its 0xf7 as
    // data. Data bytes are not masked, as 0xff shows.
    const PackCase packCases[] = {
        { "noteOnChannel3",          { 0x92, 0x3c, 0x64 },       { 0x90, 0x02, 0x3c, 0x64 } },
        { "noteOffChannel16",        { 0x8f, 0x40, 0x00 },       { 0x80, 0x0f, 0x40, 0x00 } },
        { "controllerChannel2",      { 0xb1, 0x07, 0x64 },       { 0xb0, 0x01, 0x07, 0x64 } },
        { "pitchBend",               { 0xe0, 0x00, 0x40 },       { 0xe0, 0x00, 0x00, 0x40 } },
        { "programChangeIsPadded",   { 0xc1, 0x05 },             { 0xc0, 0x01, 0x05, 0x00 } },
        { "channelPressureIsPadded", { 0xd9, 0x7f },             { 0xd0, 0x09, 0x7f, 0x00 } },
        { "realTimeByteIsPadded",    { 0xf8 },                   { 0xf0, 0x08, 0x00, 0x00 } },
        { "sysExPacksItsStart",      { 0xf0, 0x7e, 0x7f, 0x08, 0xf7 }, { 0xf0, 0x00, 0x7e, 0x7f } },
        { "emptySysEx",              { 0xf0, 0xf7 },             { 0xf0, 0x00, 0xf7, 0x00 } },
        { "highSecondDataByte",      { 0x90, 0x3c, 0xff },       { 0x90, 0x00, 0x3c, 0xff } },
    };

    class MidiMessageToPackedInt : public testing::TestWithParam<PackCase> {};

    TEST_P (MidiMessageToPackedInt, PacksStatusTypeChannelAndDataBytes)
    {
        const auto& c = GetParam();
        const auto& p = c.packed;
        // packBytes puts p[0] in the lowest byte, which matches the table order.
        EXPECT_EQ (midiMessageToPackedInt (messageOf (c.message)), packBytes (p[0], p[1], p[2], p[3]));
    }

    INSTANTIATE_TEST_SUITE_P (Table, MidiMessageToPackedInt, testing::ValuesIn (packCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (MidiMessageToPackedIntExample, NoteOnBuiltByJuce)
    {
        auto packed = midiMessageToPackedInt (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100));
        EXPECT_EQ (packed, packBytes (0x90, 0x02, 0x3c, 0x64));
    }

    struct UnpackCase
    {
        const char* name;
        Bytes packed;
        Bytes message;
    };

    void PrintTo (const UnpackCase& c, std::ostream* out)   { *out << c.name; }

    // The status is (byte 0 + byte 1) mod 256, so 0xf0 + 0xa0 = 0x190 gives 0x90. Two-byte
    // statuses drop byte 3, and one-byte statuses drop both data bytes. A status below 0x80 takes
    // the length of the same status with its top bit set, so 0x12 is sized like 0x92 and 0x41 like
    // 0xc1. A bare 0xf0 becomes an empty SysEx closed with 0xf7.
    const UnpackCase unpackCases[] = {
        { "noteOnSplitStatus",       { 0x90, 0x02, 0x3c, 0x64 }, { 0x92, 0x3c, 0x64 } },
        { "noteOnWholeStatus",       { 0x92, 0x00, 0x3c, 0x64 }, { 0x92, 0x3c, 0x64 } },
        { "controller",              { 0xb0, 0x01, 0x07, 0x64 }, { 0xb1, 0x07, 0x64 } },
        { "programChangeTwoBytes",   { 0xc0, 0x01, 0x05, 0x00 }, { 0xc1, 0x05 } },
        { "programChangeIgnoresByte3", { 0xc0, 0x01, 0x05, 0x33 }, { 0xc1, 0x05 } },
        { "channelPressureTwoBytes", { 0xd0, 0x0f, 0x40, 0x00 }, { 0xdf, 0x40 } },
        { "pitchBendThreeBytes",     { 0xe0, 0x03, 0x00, 0x40 }, { 0xe3, 0x00, 0x40 } },
        { "quarterFrame",            { 0xf0, 0x01, 0x12, 0x00 }, { 0xf1, 0x12 } },
        { "songPosition",            { 0xf2, 0x00, 0x10, 0x20 }, { 0xf2, 0x10, 0x20 } },
        { "songSelect",              { 0xf3, 0x00, 0x05, 0x00 }, { 0xf3, 0x05 } },
        { "tuneRequest",             { 0xf0, 0x06, 0x00, 0x00 }, { 0xf6 } },
        { "timingClock",             { 0xf0, 0x08, 0x00, 0x00 }, { 0xf8 } },
        { "systemReset",             { 0xff, 0x00, 0x00, 0x00 }, { 0xff } },
        { "statusWrapsAt256",        { 0xf0, 0xa0, 0x3c, 0x64 }, { 0x90, 0x3c, 0x64 } },
        { "dataBytesUnchecked",      { 0x90, 0x00, 0xc8, 0xff }, { 0x90, 0xc8, 0xff } },
        { "loneSysExStartIsClosed",  { 0xf0, 0x00, 0x7e, 0x7f }, { 0xf0, 0xf7 } },
        { "loneSysExEnd",            { 0xf7, 0x00, 0x00, 0x00 }, { 0xf7 } },
        { "lowStatusLooksUpLength",  { 0x10, 0x02, 0x3c, 0x64 }, { 0x12, 0x3c, 0x64 } },
        { "lowStatusProgramLength",  { 0x40, 0x01, 0x05, 0x00 }, { 0x41, 0x05 } },
        { "zero",                    { 0x00, 0x00, 0x00, 0x00 }, { 0x00, 0x00, 0x00 } },
    };

    class PackedIntToMidiMessage : public testing::TestWithParam<UnpackCase> {};

    TEST_P (PackedIntToMidiMessage, BuildsMessageOfStatusLength)
    {
        const auto& c = GetParam();
        const auto& p = c.packed;
        auto message = packedIntToMidiMessage (packBytes (p[0], p[1], p[2], p[3]));

        EXPECT_EQ (rawBytes (message), c.message);
        // Every unpacked message has timestamp zero.
        EXPECT_EQ (message.getTimeStamp(), 0.0);
    }

    INSTANTIATE_TEST_SUITE_P (Table, PackedIntToMidiMessage, testing::ValuesIn (unpackCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (PackedIntToMidiMessageExample, BothStatusFormsGiveNoteOnChannel3)
    {
        // Whether channel 3 sits in byte 0 or byte 1, the result is the same note-on with note 60
        // and velocity 100.
        for (auto packed : { packBytes (0x92, 0x00, 0x3c, 0x64), packBytes (0x90, 0x02, 0x3c, 0x64) })
        {
            auto message = packedIntToMidiMessage (packed);
            EXPECT_TRUE (message.isNoteOn());
            EXPECT_EQ (message.getChannel(), 3);
            EXPECT_EQ (message.getNoteNumber(), 60);
            EXPECT_EQ (message.getVelocity(), 100);
        }
    }

    TEST (PackedMidiRoundTrip, ShortMessagesSurvivePackingAndUnpacking)
    {
        // Each of these messages fits the packed form whole, so unpacking must give back its exact
        // bytes. SysEx is left out because packing keeps only its start.
        const juce::MidiMessage messages[] = { juce::MidiMessage::noteOn (16, 127, (juce::uint8) 1),
                                               juce::MidiMessage::noteOff (1, 0, (juce::uint8) 0),
                                               juce::MidiMessage::controllerEvent (2, 7, 100),
                                               juce::MidiMessage::programChange (10, 127),
                                               juce::MidiMessage::pitchWheel (5, 16383),
                                               juce::MidiMessage::channelPressureChange (4, 64),
                                               juce::MidiMessage::aftertouchChange (3, 60, 20),
                                               juce::MidiMessage::midiClock(),
                                               juce::MidiMessage::songPositionPointer (300) };

        for (const auto& m : messages)
            EXPECT_EQ (rawBytes (packedIntToMidiMessage (midiMessageToPackedInt (m))), rawBytes (m))
                << m.getDescription();
    }

    struct StatusCase
    {
        Bytes packed;
        bool valid;
    };

    class PackedMidiStatus : public testing::TestWithParam<StatusCase> {};

    TEST_P (PackedMidiStatus, OnlyRealStatusBytesAreValid)
    {
        const auto& p = GetParam().packed;
        EXPECT_EQ (isPackedMidiStatusValid (packBytes (p[0], p[1], p[2], p[3])), GetParam().valid);
    }

    // A status is valid when (byte 0 + byte 1) mod 256 is at least 0x80. So 0x10 + 0x70 = 0x80
    // passes, while 0x7f and 0x05 fail.
    INSTANTIATE_TEST_SUITE_P (Table, PackedMidiStatus, testing::Values (
        StatusCase { { 0x90, 0x02, 0x3c, 0x64 }, true },
        StatusCase { { 0x92, 0x00, 0x3c, 0x64 }, true },
        StatusCase { { 0x80, 0x00, 0x00, 0x00 }, true },
        StatusCase { { 0xff, 0x00, 0x00, 0x00 }, true },
        StatusCase { { 0x7f, 0x00, 0x00, 0x00 }, false },
        StatusCase { { 0x00, 0x05, 0x3c, 0x64 }, false },
        StatusCase { { 0xf0, 0x10, 0x00, 0x00 }, false },   // 0x100 wraps to 0x00
        StatusCase { { 0x10, 0x70, 0x00, 0x00 }, true }));
}
