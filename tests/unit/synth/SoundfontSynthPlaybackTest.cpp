/*
 * Checks plain playback. It covers the pitch and level of key 69, when notes start against
 * FluidSynth's 64-sample steps, which block a time stamp belongs to, note stops, the drum channel,
 * how output channels are filled, gain, and the identity reported to the host. Each test drives a
 * synthesiser from the fixture through render or renderBlock, then measures the output with the
 * onset, level and pitch helpers.
 */
#include "SynthTestFixture.h"

namespace tembrel::test
{

namespace
{
    // Number of samples in one second at 44100 Hz.
    constexpr int second = 44100;

    // FluidSynth renders in steps of 64 samples of its own, so a note starts at the first step
    // boundary at or after the sub-block it was handed over in; the sine starts at phase 0, so its
    // first samples are below the onset threshold.
    constexpr int synthStep = 64;
    // The first sample at or above this level counts as the note's onset.
    constexpr float onsetThreshold = 0.001f;
    // Peak level below which a buffer counts as silent.
    constexpr float silence = 1.0e-5f;

    // Onset on channel 0 only, across the whole buffer.
    int onsetOf (const juce::AudioBuffer<float>& out)
    {
        return findOnset (out.getReadPointer (0), out.getNumSamples(), onsetThreshold);
    }
}

TEST_F (SynthTest, NoteOnPlaysFourFortyForKeySixtyNineAtItsSample)
{
    auto out = render (*synth, second, { noteOn (1024, 1, 69) });

    // 1024 is a multiple of 64, so the note falls on a step boundary and should start within 16
    // samples of it.
    EXPECT_GE (onsetOf (out), 1024);
    EXPECT_LT (onsetOf (out), 1024 + 16);
    // Pitch and level are measured from 4000 samples on, past the onset, over 30000 samples.
    EXPECT_NEAR (centsBetween (440.0, pitchOf (out, 4000, 30000)), 0.0, 0.5);
    EXPECT_GT (rmsLevel (out, 0, 4000, 30000), 0.05);
    EXPECT_GT (rmsLevel (out, 1, 4000, 30000), 0.05);
}

TEST_F (SynthTest, PlaysInTuneAtTheRateItIsInitialisedWith)
{
    for (auto rate : { 22050.0, 48000.0, 96000.0 })
    {
        // Re-initialising at each rate changes the synth's sample rate, and estimatePitch is told
        // that rate.
        synth->initialise ({ rate, hostBlockSize });
        auto out = render (*synth, 65536, { noteOn (0, 1, 69) });

        EXPECT_NEAR (centsBetween (440.0, estimatePitch (out, 0, 8192, 49152, rate)), 0.0, 0.5) << rate;
        // Stops the note so it does not sound into the next rate's render.
        synth->reset();
    }
}

TEST_F (SynthTest, NoteStartsWithinOneSynthStepOfItsPosition)
{
    for (auto position : { 1000, 1056, 3000, 4095 })
    {
        // A fresh synth for each position, so every step count starts at sample 0.
        auto fresh = makeSynth (soundFont);
        auto out = render (*fresh, 8192, { noteOn (position, 1, 69) });

        EXPECT_GE (onsetOf (out), position - 32) << position;
        // The window runs from 32 samples before the position to 16 samples past the next step, so
        // a start at either neighbouring step passes.
        EXPECT_LT (onsetOf (out), position + synthStep + 16) << position;
    }
}

TEST_F (SynthTest, FractionalTimeStampIsTruncatedToItsSample)
{
    // 2047.7 falls in sample 2047, the last of the first block; rounded it would be 2048, which
    // belongs to the next block and would be dropped by this one.
    juce::AudioBuffer<float> out (2, 4096);
    out.clear();
    // The stamp 2047.7 sits inside the block from 0 to 2047.
    renderBlock (*synth, out, 0, 2048, { noteOn (2047.7, 1, 69) });
    renderBlock (*synth, out, 2048, 2048, {});

    EXPECT_GE (onsetOf (out), 2047);
    EXPECT_LT (onsetOf (out), 2048 + synthStep + 16);

    // Handed to the block that starts at 2048, the same stamp lies before it and is not played.
    auto fresh = makeSynth (soundFont);
    juce::AudioBuffer<float> late (2, 4096);
    late.clear();
    renderBlock (*fresh, late, 0, 2048, {});
    // The same stamp given to the block that starts at 2048 lies before that block.
    renderBlock (*fresh, late, 2048, 2048, { noteOn (2047.7, 1, 69) });

    EXPECT_LT (peakLevel (late.getReadPointer (0), 4096), silence);
}

TEST_F (SynthTest, MessageBeforeTheBlockIsNotPlayed)
{
    juce::AudioBuffer<float> out (2, 4096);
    out.clear();
    // The block starts at 64, so a message stamped 0.7 is earlier than the block and is dropped.
    renderBlock (*synth, out, 64, 2048, { noteOn (0.7, 1, 69) });

    EXPECT_LT (peakLevel (out.getReadPointer (0), 4096), silence);
}

TEST_F (SynthTest, VelocityZeroStopsTheNoteLikeANoteOff)
{
    // A note-on with velocity 0 and a true note-off are tested in turn with the same checks.
    for (auto stop : { noteOn (second / 2, 1, 69, 0), noteOff (second / 2, 1, 69) })
    {
        synth->reset();
        auto out = render (*synth, second, { noteOn (0, 1, 69), stop });

        auto playing = rmsLevel (out, 0, 4000, 10000);
        // Measured from 4410 samples, 0.1 s, after the stop, which leaves time for the release.
        auto afterStop = rmsLevel (out, 0, second / 2 + 4410, 10000);
        EXPECT_GT (playing, 0.05);
        EXPECT_LT (afterStop, playing * 0.01);
    }
}

TEST_F (SynthTest, DrumChannelPlaysTheKit)
{
    // Channel 10 gives status byte 0x99.
    auto out = render (*synth, second / 2, { noteOn (0, 10, 69) });
    EXPECT_GT (rmsLevel (out, 0, 4000, 10000), 0.05);
}

TEST_F (SynthTest, MonoDestinationReceivesTheLeftChannel)
{
    auto twin = makeSynth (soundFont);
    std::vector<TimedMidi> midi { noteOn (100, 1, 69), noteOn (100, 1, 76) };

    auto stereo = render (*synth, 8192, midi, 2);
    // A second synth built the same way, so both start from the same state.
    auto mono = render (*twin, 8192, midi, 1);

    ASSERT_GT (rmsLevel (stereo, 0, 0, 8192), 0.05);

    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << "at sample " << i;
}

TEST_F (SynthTest, ChannelsAboveTheSecondAreClearedOverTheBlockOnly)
{
    juce::AudioBuffer<float> out (4, 2048);

    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (out.getWritePointer (ch), 0.5f, 2048);

    // The block covers samples 512 to 1535 of a buffer that has four channels.
    renderBlock (*synth, out, 512, 1024, { noteOn (512, 1, 69) });

    for (int ch = 2; ch < 4; ++ch)
    {
        EXPECT_EQ (peakLevel (out.getReadPointer (ch, 512), 1024), 0.0f);
        // Outside the block the 0.5 fill is left untouched.
        EXPECT_EQ (rmsLevel (out, ch, 0, 512), 0.5);
        EXPECT_EQ (rmsLevel (out, ch, 1536, 512), 0.5);
    }

    // The synthesiser replaces what reached it; it does not mix.
    EXPECT_EQ (rmsLevel (out, 0, 0, 512), 0.5);
    // If the synth added to the 0.5 fill instead of replacing it, the peak would reach this bound.
    EXPECT_LT (peakLevel (out.getReadPointer (0, 512), 1024), 0.5f + 0.45f);
    EXPECT_NE (out.getSample (0, 600), 0.5f);
}

TEST_F (SynthTest, AllNotesOffFlagStopsSoundingNotesEvenInAnEmptyBlock)
{
    juce::AudioBuffer<float> out (2, second);
    out.clear();
    renderBlock (*synth, out, 0, 4096, { noteOn (0, 1, 69), noteOn (0, 5, 72) });
    ASSERT_GT (rmsLevel (out, 0, 2048, 2048), 0.05);

    // A zero-length block that carries only the all-notes-off flag.
    renderBlock (*synth, out, 4096, 0, {}, true);
    renderBlock (*synth, out, 4096, 16384, {});

    // Measured from 12288, which is 8192 samples after the stop, so the release has died away.
    EXPECT_LT (rmsLevel (out, 0, 4096 + 8192, 8192), 0.0005);
}

TEST_F (SynthTest, GainScalesTheOutput)
{
    auto reference = render (*synth, 8192, { noteOn (0, 1, 69) });
    synth->reset();
    synth->setGain (0.5f);
    auto halved = render (*synth, 8192, { noteOn (0, 1, 69) });

    // Halving the gain halves the RMS level, within 1%.
    EXPECT_NEAR (rmsLevel (halved, 0, 2048, 4096) / rmsLevel (reference, 0, 2048, 4096), 0.5, 0.01);
    EXPECT_EQ (synth->getGain(), 0.5f);

    synth->setGain (20.0f);
    // A gain of 20 reads back as 10.
    EXPECT_EQ (synth->getGain(), 10.0f);
}

TEST_F (SynthTest, IdentityReportedToTheHost)
{
    EXPECT_EQ (synth->getName(), "SoundfontSynth");
    EXPECT_EQ (synth->getShortName (3), "SoundfontSynth");
    EXPECT_EQ (synth->getPluginType(), "sfsynth");
    EXPECT_EQ (synth->getSelectableDescription(), "SFST");
    EXPECT_EQ (synth->getNumOutputChannelsGivenInputs (1), 1);
    // One output channel for one input, two outputs for six inputs.
    EXPECT_EQ (synth->getNumOutputChannelsGivenInputs (6), 2);
    EXPECT_TRUE (synth->producesAudioWhenNoAudioInput());
    EXPECT_FALSE (synth->takesAudioInput());
    EXPECT_TRUE (synth->takesMidiInput());
    EXPECT_TRUE (synth->isSynth());
}

} // namespace tembrel::test
