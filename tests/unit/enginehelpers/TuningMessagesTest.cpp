/*
 * Tests makeRetuneSysex, which builds a one-key tuning SysEx from a key, a deviation in semitones
 * and a program. Also tests makeTuningSelectSysex, which selects a tuning bank and program through
 * registered parameters. Results are compared byte by byte and checked for stray status bytes
 * between start and end. LogCapture records the warning given for deviations beyond one semitone.
 */
#include "MidiBytes.h"
#include "support/LogCapture.h"

#include <engine/midi/TuningMessages.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
    const juce::String tooBigRetuning ("Too big retuning! Did you send the pitch instead of the pitch deviation?");

    Bytes retuneBytes (int program, int key, int semitone, int msb, int lsb)
    {
        // Only program, key and the three tuning bytes change between cases.
        return { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, program, 0x01, key, semitone, msb, lsb, 0xf7 };
    }

    struct RetuneCase
    {
        const char* name;
        int key;
        float deviation;
        int program;
        Bytes expected;
    };

    void PrintTo (const RetuneCase& c, std::ostream* out)   { *out << c.name; }

    // The expected bytes give key + deviation as a whole semitone plus a fraction in 16383 steps,
    // truncated. For 0.9 on key 127: 0.9 × 16383 = 14744.7, truncated to 14744, which splits into
    // 0x73 (14744 >> 7) and 0x18 (its low seven bits). A negative deviation borrows a semitone, so
    // −0.25 on 60 becomes 59 plus 0.75. Targets clamp to 0 and to 127 with 0x7f 0x7e. Key and
    // program keep their low seven bits, so 200 becomes 0x48. Infinity clamps high, and NaN leaves
    // the key untuned.
    const RetuneCase retuneCases[] = {
        { "quarterToneUp",        60,  0.25f, 2,  retuneBytes (2, 0x3c, 0x3c, 0x1f, 0x7f) },
        { "quarterToneDown",      60, -0.25f, 0,  retuneBytes (0, 0x3c, 0x3b, 0x5f, 0x7f) },
        { "backToEqualTemper",    60,  0.0f,  5,  retuneBytes (5, 0x3c, 0x3c, 0x00, 0x00) },
        { "halfSemitoneUp",       60,  0.5f,  15, retuneBytes (15, 0x3c, 0x3c, 0x3f, 0x7f) },
        { "wholeSemitoneUp",      60,  1.0f,  0,  retuneBytes (0, 0x3c, 0x3d, 0x00, 0x00) },
        { "wholeSemitoneDown",    60, -1.0f,  0,  retuneBytes (0, 0x3c, 0x3b, 0x00, 0x00) },
        { "oneAndAHalfUp",        60,  1.5f,  0,  retuneBytes (0, 0x3c, 0x3d, 0x3f, 0x7f) },
        { "lowestKey",            0,   0.5f,  0,  retuneBytes (0, 0x00, 0x00, 0x3f, 0x7f) },
        { "highestKeyInRange",    127, 0.9f,  0,  retuneBytes (0, 0x7f, 0x7f, 0x73, 0x18) },
        { "targetBelowZero",      0,  -0.3f,  0,  retuneBytes (0, 0x00, 0x00, 0x00, 0x00) },
        { "targetFarBelowZero",   10, -40.0f, 0,  retuneBytes (0, 0x0a, 0x00, 0x00, 0x00) },
        { "targetAt128",          127, 1.0f,  0,  retuneBytes (0, 0x7f, 0x7f, 0x7f, 0x7e) },
        { "targetFarAbove",       100, 90.0f, 0,  retuneBytes (0, 0x64, 0x7f, 0x7f, 0x7e) },
        { "keyAbove127Wraps",     200, 0.25f, 0,  retuneBytes (0, 0x48, 0x48, 0x1f, 0x7f) },
        { "negativeKeyWraps",     -1,  0.0f,  0,  retuneBytes (0, 0x7f, 0x7f, 0x00, 0x00) },
        { "programAbove127Wraps", 60,  0.0f,  130, retuneBytes (0x02, 0x3c, 0x3c, 0x00, 0x00) },
        { "infiniteDeviation",    60, std::numeric_limits<float>::infinity(), 0, retuneBytes (0, 0x3c, 0x7f, 0x7f, 0x7e) },
        { "notANumberDeviation",  60, std::numeric_limits<float>::quiet_NaN(), 0, retuneBytes (0, 0x3c, 0x3c, 0x00, 0x00) },
    };

    class MakeRetuneSysex : public testing::TestWithParam<RetuneCase> {};

    TEST_P (MakeRetuneSysex, WritesTuningStandardBytes)
    {
        const auto& c = GetParam();
        auto message = makeRetuneSysex (c.key, c.deviation, c.program);

        EXPECT_TRUE (message.isSysEx());
        EXPECT_EQ (rawBytes (message), c.expected);
    }

    TEST_P (MakeRetuneSysex, CarriesOnlyDataBytesBetweenStartAndEnd)
    {
        const auto& c = GetParam();
        auto bytes = rawBytes (makeRetuneSysex (c.key, c.deviation, c.program));

        // Skips the opening 0xf0 and the closing 0xf7. Any byte of 0x80 or more between them would
        // read as a status byte.
        for (size_t i = 1; i + 1 < bytes.size(); ++i)
            EXPECT_LT (bytes[i], 0x80) << "byte " << i;
    }

    INSTANTIATE_TEST_SUITE_P (Table, MakeRetuneSysex, testing::ValuesIn (retuneCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    struct DeviationLogCase
    {
        float deviation;
        bool warns;
    };

    class RetuneWarning : public testing::TestWithParam<DeviationLogCase> {};

    TEST_P (RetuneWarning, WarnsOnlyBeyondOneSemitone)
    {
        LogCapture log;
        makeRetuneSysex (60, GetParam().deviation, 0);

        if (GetParam().warns)
            EXPECT_EQ (log.getLines(), juce::StringArray (tooBigRetuning));
        else
            EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("|");
    }

    // Exactly ±1 stays silent. Only magnitudes above one semitone log the warning, and exactly
    // once.
    INSTANTIATE_TEST_SUITE_P (Table, RetuneWarning, testing::Values (
        DeviationLogCase { 0.0f, false },
        DeviationLogCase { 1.0f, false },
        DeviationLogCase { -1.0f, false },
        DeviationLogCase { 1.5f, true },
        DeviationLogCase { -1.5f, true },
        DeviationLogCase { 61.0f, true }));

    TEST (MakeTuningSelectSysex, SelectsBankAndProgramThroughRegisteredParameters)
    {
        // Channel 3 shows up in controller status 0xb3. The bank is sent under registered
        // parameter 3 and the program under parameter 4, each followed by a data-entry value.
        EXPECT_EQ (rawBytes (makeTuningSelectSysex (3, 1, 7)),
                   (Bytes { 0xf0,
                            0x00, 0xb3, 0x64, 0x03, 0x00, 0x65, 0x00, 0x00, 0x06, 0x01,
                            0x00, 0x64, 0x04, 0x00, 0x65, 0x00, 0x00, 0x06, 0x07,
                            0xf7 }));
    }

    TEST (MakeTuningSelectSysex, KeepsChannelBankAndProgramInRange)
    {
        // Channel 20 clamps to 15 (0xbf), while bank 129 and program 200 keep their low seven bits
        // (0x01, 0x48). The length stays 21.
        auto bytes = rawBytes (makeTuningSelectSysex (20, 129, 200));

        ASSERT_EQ (bytes.size(), 21u);
        EXPECT_EQ (bytes[2], 0xbf);
        EXPECT_EQ (bytes[10], 0x01);
        EXPECT_EQ (bytes[19], 0x48);
    }
}
