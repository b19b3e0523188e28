/*
 * Checks the MIDI messages built for channel volume, pan and tuning by their raw bytes. Volume and
 * pan each become a coarse controller followed by a fine one. Tuning becomes registered-parameter
 * selects followed by data entry. The parameter tables trace how a level or frequency maps to a
 * 14-bit value.
 */
#include "MidiBytes.h"

#include <engine/midi/ChannelSettingMessages.h>

#include <gtest/gtest.h>

namespace
{
    std::vector<Bytes> allBytes (const juce::Array<juce::MidiMessage>& messages)
    {
        std::vector<Bytes> result;

        for (auto& m : messages)
            result.push_back (rawBytes (m));

        return result;
    }

    struct LevelCase { double value; int channel; int coarse; int fine; };

    class VolumeMessagesTest : public testing::TestWithParam<LevelCase> {};
    class PanMessagesTest : public testing::TestWithParam<LevelCase> {};

    TEST_P (VolumeMessagesTest, Controllers7Then39)
    {
        auto& c = GetParam();
        // Channels run from 1 to 16, so 0xaf + 3 gives the controller status 0xb2.
        const auto status = 0xaf + c.channel;
        EXPECT_EQ (allBytes (makeVolumeMessages (c.value, c.channel)),
                   (std::vector<Bytes> { { status, 7, c.coarse }, { status, 39, c.fine } })) << c.value;
    }

    TEST_P (PanMessagesTest, Controllers10Then42)
    {
        auto& c = GetParam();
        const auto status = 0xaf + c.channel;
        EXPECT_EQ (allBytes (makePanMessages (c.value, c.channel)),
                   (std::vector<Bytes> { { status, 10, c.coarse }, { status, 42, c.fine } })) << c.value;
    }

    // Volume maps 0..1 onto 0..16383 and is split into value / 128 and value % 128. For example,
    // 0.5 gives 8191, so 63 and 127. Values outside 0..1 are held at the ends.
    INSTANTIATE_TEST_SUITE_P (Levels, VolumeMessagesTest, testing::Values (
        LevelCase { 0.5, 3, 63, 127 },      // 8191
        LevelCase { 1.0, 1, 127, 127 },
        LevelCase { 2.0, 16, 127, 127 },    // held at 1
        LevelCase { 0.0, 10, 0, 0 },
        LevelCase { -1.0, 10, 0, 0 },
        LevelCase { 0.25, 5, 31, 127 }));   // 4095.75 truncated

    // Pan maps -1..1 to 8192 + value × 8192, held at 16383. For example, 0.5 gives 12288, so
    // coarse 96 and fine 0.
    INSTANTIATE_TEST_SUITE_P (Pans, PanMessagesTest, testing::Values (
        LevelCase { 0.0, 3, 64, 0 },        // 8192
        LevelCase { 1.0, 3, 127, 127 },     // 16384 held at 16383
        LevelCase { -1.0, 3, 0, 0 },
        LevelCase { -5.0, 3, 0, 0 },
        LevelCase { 0.5, 16, 96, 0 }));     // 12288

    struct TuningCase { double hertz; double noteNumber; int coarse; int fine; };
    class ChannelTuningTest : public testing::TestWithParam<TuningCase> {};

    TEST_P (ChannelTuningTest, CoarseWholeSemitonesFineTheRest)
    {
        auto& c = GetParam();
        // The note number is 69 + 12·log2(hz/440). Coarse is 64 plus the deviation rounded to
        // whole semitones, and fine is 8192 plus the remainder × 8192. For example, 432 Hz is
        // about -0.318 semitones, so coarse stays 64 and fine is 5590.
        auto t = ChannelTuning::forFrequencyOfA (c.hertz);
        EXPECT_NEAR (t.noteNumber, c.noteNumber, 1.0e-9) << c.hertz;
        EXPECT_EQ (t.coarse, c.coarse) << c.hertz;
        EXPECT_EQ (t.fine, c.fine) << c.hertz;

        // What is sent is the requested A to within 1/16384 of a semitone.
        const double sent = (t.coarse - 64) + (t.fine - 8192) / 8192.0;
        EXPECT_NEAR (sent, t.noteNumber - 69.0, 1.0 / 16384.0) << c.hertz;
    }

    INSTANTIATE_TEST_SUITE_P (Frequencies, ChannelTuningTest, testing::Values (
        TuningCase { 440.0, 69.0, 64, 8192 },                                   // exactly no deviation
        TuningCase { 432.0, 69.0 + 12.0 * std::log2 (432.0 / 440.0), 64, 5590 },
        TuningCase { 446.0, 69.0 + 12.0 * std::log2 (446.0 / 440.0), 64, 10113 },
        TuningCase { 400.0, 69.0 + 12.0 * std::log2 (400.0 / 440.0), 62, 11059 },
        TuningCase { 500.0, 69.0 + 12.0 * std::log2 (500.0 / 440.0), 66, 9938 }));
}

// Channel 3 uses status 0xb2. Coarse tuning selects parameter 0/2 and sends 64. Fine tuning
// selects 0/1 and splits 5590 into 43 and 86 across controllers 6 and 38.
TEST (ChannelTuningMessages, RegisteredParametersCoarseThenFine)
{
    auto t = ChannelTuning::forFrequencyOfA (432.0);
    EXPECT_EQ (allBytes (makeChannelTuningMessages (t, 3)),
               (std::vector<Bytes> { { 0xb2, 101, 0 }, { 0xb2, 100, 2 }, { 0xb2, 6, 64 },
                                     { 0xb2, 101, 0 }, { 0xb2, 100, 1 }, { 0xb2, 6, 5590 / 128 }, { 0xb2, 38, 5590 % 128 } }));

    // Every message is stamped at time zero.
    for (auto& m : makeChannelTuningMessages (t, 3))
        EXPECT_EQ (m.getTimeStamp(), 0.0);
}
