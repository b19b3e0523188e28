/*
 * Checks the synthesiser's tuning: single-note retune SysEx messages, the master tuning set
 * through setMasterTuning, universal master tuning messages, and how reset and empty blocks bring
 * these back. TuningTest measures notes on the fixture's synth in cents from equal temperament,
 * and the parameterised suites run one test body over a list of messages or frequencies. Many
 * tests measure several notes in a row without a reset, so a tuning left by one call carries into
 * the next. A test calls reset where a case must start again from equal temperament.
 */
#include "SynthTestFixture.h"

#include <cmath>
#include <limits>

namespace tembrel::test
{

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Single-note retunes as the engine builds them, beside the fixture's key 60 up a quarter in
    // program 0: key 60 up a quarter in tuning program 2 (channel 3), key 60 down a quarter in
    // program 0 (channel 1), and key 60 back.
    const Bytes key60UpAQuarterOnProgram2   { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x02, 0x01, 0x3c, 0x3c, 0x1f, 0x7f, 0xf7 };
    const Bytes key60DownAQuarterOnProgram0 { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x00, 0x01, 0x3c, 0x3b, 0x5f, 0x7f, 0xf7 };
    const Bytes key60BackOnProgram0         { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x00, 0x01, 0x3c, 0x3c, 0x00, 0x00, 0xf7 };

    // Turns two 7-bit bytes into a fraction of a semitone out of 16384 steps; (0x1f, 0x7f) gives
    // 4095 × 100 / 16384 ≈ 24.994 cents.
    double fractionCents (int msb, int lsb)     { return (msb * 128 + lsb) * 100.0 / 16384.0; }

    // Semitones away from 440 Hz: 440 = 13.75 × 32 gives 12 × 5 + 9 − 69 = 0, and 450 Hz gives
    // about 0.389.
    double semitonesOf (double hertz)           { return 12.0 * std::log2 (hertz / 13.75) + 9.0 - 69.0; }
}

/** Measures notes on the fixture's own synthesiser. */
class TuningTest : public SynthTest
{
public:
    // Same as the fixture's centsOfNote, but always on the fixture's own synth.
    double centsOfNote (int channel, int key, std::vector<TimedMidi> before = {})
    {
        return SynthTest::centsOfNote (*synth, channel, key, std::move (before));
    }
};

//==============================================================================
struct RetuneCase
{
    Bytes message;
    int channel;
    // Expected offset of key 60 on channel, in cents from equal temperament.
    double expectedCents;
};

class RetuneTest : public TuningTest, public ::testing::WithParamInterface<RetuneCase> {};

TEST_P (RetuneTest, ShiftsTheKeyOnItsChannelOnly)
{
    auto& c = GetParam();

    // The message is sent at position 0, before the note-on that centsOfNote appends.
    EXPECT_NEAR (centsOfNote (c.channel, 60, { sysex (0, c.message) }), c.expectedCents, centsTolerance);

    // Reset returns every key to equal temperament, so each check applies the message afresh.
    synth->reset();
    // The next channel, wrapping around: channel 3 gives 4, and channel 16 would give 1.
    auto otherChannel = c.channel % 16 + 1;
    EXPECT_NEAR (centsOfNote (otherChannel, 60, { sysex (0, c.message) }), 0.0, centsTolerance);

    synth->reset();
    // A key the message does not name stays at equal temperament.
    EXPECT_NEAR (centsOfNote (c.channel, 62, { sysex (0, c.message) }), 0.0, centsTolerance);
}

// Expected values: about +24.994 cents, and 74.994 − 100 ≈ −25.006 cents.
INSTANTIATE_TEST_SUITE_P (SingleNoteRetunes, RetuneTest, ::testing::Values (
    RetuneCase { key60UpAQuarterOnProgram2, 3, fractionCents (0x1f, 0x7f) },
    RetuneCase { key60DownAQuarterOnProgram0, 1, fractionCents (0x5f, 0x7f) - 100.0 }));

TEST_F (TuningTest, RetuneBackRestoresEqualTemperament)
{
    EXPECT_NEAR (centsOfNote (1, 60, { sysex (0, key60UpAQuarterOnProgram0), sysex (0, key60BackOnProgram0) }),
                 0.0, centsTolerance);
}

TEST_F (TuningTest, NoteKeepsItsFractionalPitchAfterTheKeyIsTunedBack)
{
    // Retune, note on and retune back at one position, as a fractional note is played.
    auto out = render (*synth, length, { sysex (0, key60UpAQuarterOnProgram0), noteOn (0, 1, 60),
                                         sysex (0, key60BackOnProgram0) });
    // The sounding note keeps the retuned pitch, because the retune-back comes after its note-on
    // in the same position.
    EXPECT_NEAR (centsBetween (equalTempered (60), pitchOf (out, measureStart, measureLength)),
                 fractionCents (0x1f, 0x7f), centsTolerance);

    // The next note on key 60 plays at equal temperament again.
    EXPECT_NEAR (centsOfNote (1, 60), 0.0, centsTolerance);
}

TEST_F (TuningTest, RealTimeRetuneMovesTheSoundingNoteAndNonRealTimeWaitsForTheNextNote)
{
    auto realTime = key60UpAQuarterOnProgram0;
    // The copy differs from the non-real-time message only in byte 1.
    realTime[1] = 0x7f;

    for (auto isRealTime : { true, false })
    {
        synth->reset();
        // The note starts at 0 and the retune arrives at `length`, so the second half shows
        // whether the sounding note moved.
        auto out = render (*synth, 2 * length, { noteOn (0, 1, 60), sysex (length, isRealTime ? realTime : key60UpAQuarterOnProgram0) });

        EXPECT_NEAR (centsBetween (equalTempered (60), pitchOf (out, measureStart, measureLength)), 0.0, centsTolerance);
        EXPECT_NEAR (centsBetween (equalTempered (60), pitchOf (out, length + measureStart, measureLength)),
                     isRealTime ? 25.0 : 0.0, centsTolerance) << "real time " << isRealTime;

        // Either kind of retune reaches the next note, since no reset follows.
        EXPECT_NEAR (centsOfNote (1, 60), 25.0, centsTolerance);
    }
}

TEST_F (TuningTest, RetuneOfATuningNoChannelPlaysChangesNothing)
{
    auto bankZero = key60UpAQuarterOnProgram0;
    // Each copy changes one byte, so that neither names the tuning that channel 1 plays.
    bankZero[5] = 0x00;
    auto programSixteen = key60UpAQuarterOnProgram0;
    programSixteen[6] = 0x10;

    EXPECT_NEAR (centsOfNote (1, 60, { sysex (0, bankZero), sysex (0, programSixteen) }), 0.0, centsTolerance);
}

TEST_F (TuningTest, NoChangeValueLeavesTheKeyAsItIs)
{
    const Bytes noChange { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x00, 0x01, 0x3c, 0x7f, 0x7f, 0x7f, 0xf7 };
    // The earlier +25 cents is still in place after the second message.
    EXPECT_NEAR (centsOfNote (1, 60, { sysex (0, key60UpAQuarterOnProgram0), sysex (0, noChange) }), 25.0, centsTolerance);
}

TEST_F (TuningTest, OneMessageRetunesSeveralKeys)
{
    const Bytes twoKeys { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x04, 0x02,
                          0x40, 0x40, 0x40, 0x00,       // key 64 up half a semitone
                          0x43, 0x42, 0x00, 0x00,       // key 67 down a whole tone
                          0xf7 };

    EXPECT_NEAR (centsOfNote (5, 64, { sysex (0, twoKeys) }), 50.0, centsTolerance);
    // No reset follows, so the retune from the call above still holds; the note-off stops the
    // key-64 note so that only key 67 is measured.
    EXPECT_NEAR (centsOfNote (5, 67, { noteOff (0, 5, 64) }), -100.0, centsTolerance);
}

//==============================================================================
class MasterTuningTest : public TuningTest, public ::testing::WithParamInterface<float> {};

TEST_P (MasterTuningTest, ShiftsEveryChannelByTheWantedFrequency)
{
    auto hertz = GetParam();
    synth->setMasterTuning (hertz);
    // The value reads back exactly as it was set.
    EXPECT_EQ (synth->getMasterTuning(), hertz);

    for (auto channel : { 1, 10, 16 })
    {
        synth->reset();
        // Reset before each channel, so only the new note sounds.
        auto out = render (*synth, length, { noteOn (0, channel, 69) });
        EXPECT_NEAR (centsBetween (hertz, pitchOf (out, measureStart, measureLength)), 0.0, centsTolerance)
            << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P (Frequencies, MasterTuningTest, ::testing::Values (400.0f, 415.3f, 466.16f, 500.0f));

TEST_F (TuningTest, MasterTuningOutOfRangeIsRefusedWithALogLine)
{
    // A valid value set first, so a refusal can be seen to keep it.
    synth->setMasterTuning (415.3f);

    for (auto hertz : { 399.9f, 500.1f, 0.0f, -440.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        LogCapture log;
        // Covers values just outside the range, zero, a negative value and NaN.
        synth->setMasterTuning (hertz);

        // Exactly one log line for each refused value, with the value written in it.
        EXPECT_EQ (log.count ("SoundfontSynth: Master tuning out of range: " + juce::String (hertz)), 1) << hertz;
        EXPECT_EQ (synth->getMasterTuning(), 415.3f);
    }

    // After all the refusals the synth still plays A at 415.3 Hz.
    EXPECT_NEAR (centsBetween (415.3, pitchOf (render (*synth, length, { noteOn (0, 1, 69) }), measureStart, measureLength)),
                 0.0, centsTolerance);
}

//==============================================================================
struct MasterMessageCase
{
    Bytes message;
    // Expected offset of key 69 in cents.
    double expectedCents;
};

class MasterMessageTest : public TuningTest, public ::testing::WithParamInterface<MasterMessageCase> {};

TEST_P (MasterMessageTest, TunesEveryChannel)
{
    auto& c = GetParam();

    // The first and the last channel.
    for (auto channel : { 1, 16 })
    {
        synth->reset();
        EXPECT_NEAR (centsOfNote (channel, 69, { sysex (0, c.message) }), c.expectedCents, centsTolerance)
            << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P (UniversalMessages, MasterMessageTest, ::testing::Values (
    MasterMessageCase { { 0xf0, 0x7f, 0x7f, 0x04, 0x03, 0x00, 0x40, 0xf7 }, 0.0 },
    MasterMessageCase { { 0xf0, 0x7f, 0x7f, 0x04, 0x03, 0x7f, 0x7f, 0xf7 }, 99.98779296875 },
    MasterMessageCase { { 0xf0, 0x7f, 0x7f, 0x04, 0x03, 0x00, 0x00, 0xf7 }, -100.0 },
    MasterMessageCase { { 0xf0, 0x7f, 0x00, 0x04, 0x04, 0x00, 0x3c, 0xf7 }, -400.0 },
    // Master volume goes to FluidSynth, which ignores it; a master tuning message with an extra
    // byte is not a master tuning message.
    MasterMessageCase { { 0xf0, 0x7f, 0x7f, 0x04, 0x01, 0x00, 0x40, 0xf7 }, 0.0 },
    MasterMessageCase { { 0xf0, 0x7f, 0x7f, 0x04, 0x03, 0x00, 0x00, 0x00, 0xf7 }, 0.0 }));

TEST_F (TuningTest, MasterVolumeMessageLeavesTheLevelAlone)
{
    auto reference = render (*synth, length, { noteOn (0, 1, 69) });
    synth->reset();
    auto withVolume = render (*synth, length, { sysex (0, { 0xf0, 0x7f, 0x7f, 0x04, 0x01, 0x00, 0x10, 0xf7 }), noteOn (0, 1, 69) });

    // The level ratio stays at 1 within 1%.
    EXPECT_NEAR (rmsLevel (withVolume, 0, measureStart, measureLength) / rmsLevel (reference, 0, measureStart, measureLength),
                 1.0, 0.01);
}

TEST_F (TuningTest, MasterTuningMessageStaysUntilTheMasterTuningChanges)
{
    render (*synth, 1024, { sysex (0, { 0xf0, 0x7f, 0x7f, 0x04, 0x04, 0x00, 0x3e, 0xf7 }) });
    // The message tunes every channel down 200 cents and stays in place.
    EXPECT_NEAR (centsOfNote (1, 69), -200.0, centsTolerance);

    synth->setMasterTuning (440.0f);    // unchanged, so not applied again
    EXPECT_NEAR (centsOfNote (2, 69), -200.0, centsTolerance);

    synth->setMasterTuning (450.0f);
    // A new master tuning replaces the message: semitonesOf(450) × 100 ≈ +38.9 cents.
    EXPECT_NEAR (centsOfNote (3, 69), semitonesOf (450.0) * 100.0, centsTolerance);
}

TEST_F (TuningTest, ResetRestoresEqualTemperamentAndReappliesTheMasterTuning)
{
    synth->setMasterTuning (466.16f);
    render (*synth, 1024, { sysex (0, key60UpAQuarterOnProgram0),
                            sysex (0, { 0xf0, 0x7f, 0x7f, 0x04, 0x04, 0x00, 0x3c, 0xf7 }) });

    // Clears the key retune and the master message, then applies 466.16 Hz again.
    synth->reset();

    // Only the master tuning is left, about +100 cents; the +25 and the message are gone.
    EXPECT_NEAR (centsOfNote (1, 60), semitonesOf (466.16) * 100.0, centsTolerance);
}

TEST_F (TuningTest, EmptyBlockAppliesAChangedMasterTuning)
{
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    renderBlock (*synth, out, 0, 512, { noteOn (0, 1, 69) });

    synth->setMasterTuning (500.0f);
    // A zero-length block is enough for the changed master tuning to be applied.
    renderBlock (*synth, out, 512, 0, {});

    // Only a tuning that was applied already survives this fine-tune message: a block that still
    // had to apply it would overwrite the message's value.
    const juce::uint8 fineTuneZero[] { 0xf0, 0x7f, 0x7f, 0x04, 0x03, 0x00, 0x40, 0xf7 };
    // Sent straight to the synth outside any block, so it arrives after the tuning was applied.
    synth->handleMidiMessage (fineTuneZero, (int) sizeof (fineTuneZero));

    for (int start = 512; start < length; start += 512)
        renderBlock (*synth, out, start, 512, {});

    // The measured note shows which of the two wrote the tuning last.
    EXPECT_NEAR (centsBetween (440.0, pitchOf (out, measureStart, measureLength)), 200.0, centsTolerance);
}

} // namespace tembrel::test
