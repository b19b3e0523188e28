#include "AudioThreadChecks.h"
#include "DeviceTestSupport.h"
#include "support/SignalMeasures.h"

#include "daw/engine/Engine.h"

#include <cmath>

using devicetests::openTestDevice;

namespace
{
    struct TestToneTest : public ::testing::Test
    {
        daw::Engine engine { "TestToneTests" };
        daw::DeviceManager devices { engine.getPropertyStorage() };

        /** Runs the device for numSamples on a thread flagged as the audio thread and returns
            the output; counts holds what the flagged thread did. */
        juce::AudioBuffer<float> run (daw::TestAudioIODevice& device, int numSamples, audiothreadchecks::Counts& counts)
        {
            juce::AudioBuffer<float> in (2, numSamples), out;
            in.clear();
            audiothreadchecks::reset();

            {
                audiothreadchecks::ScopedAudioThread flag;
                device.process (in, out, numSamples);
            }

            counts = audiothreadchecks::get();
            return out;
        }

        /** The tone as the JUCE device manager's own test sound makes it. */
        static juce::AudioBuffer<float> referenceTone (double sampleRate)
        {
            auto length = (int) sampleRate;
            auto phasePerSample = juce::MathConstants<double>::twoPi / (sampleRate / 440.0);
            juce::AudioBuffer<float> tone (1, length);

            for (int i = 0; i < length; ++i)
                tone.setSample (0, i, 0.5f * (float) std::sin (i * phasePerSample));

            tone.applyGainRamp (0, 0, length / 10, 0.0f, 1.0f);
            tone.applyGainRamp (0, length - length / 4, length / 4, 1.0f, 0.0f);
            return tone;
        }
    };
}

TEST_F (TestToneTest, PlaysOneSecondOf440HertzAtHalfScaleOnEveryOutput)
{
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto* device = openTestDevice (devices.deviceManager, 2, 2, rate, 256);
        ASSERT_NE (device, nullptr);

        devices.playTestSound();
        EXPECT_TRUE (devices.isTestSoundPlaying());

        audiothreadchecks::Counts counts;
        auto length = (int) rate;
        auto out = run (*device, length + 4096, counts);

        auto reference = referenceTone (rate);
        float largestDifference = 0.0f;

        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < length; ++i)
                largestDifference = juce::jmax (largestDifference, std::abs (out.getSample (ch, i) - reference.getSample (0, i)));

        // JUCE sums its gain ramps step by step in single precision, which drifts by a few parts
        // in a hundred thousand towards their ends.
        EXPECT_LT (largestDifference, 1.0e-4f) << rate;

        // Measured: pitch over the steady part, level, and where it starts and ends.
        auto steadyStart = length / 10, steadyLength = length - length / 4 - steadyStart;
        EXPECT_NEAR (tembrel::test::centsBetween (440.0, tembrel::test::estimatePitch (out, 0, steadyStart, steadyLength, rate)),
                     0.0, 0.1) << rate;
        EXPECT_NEAR (tembrel::test::peakLevel (out.getReadPointer (1), length), 0.5f, 0.001f);
        EXPECT_NEAR (tembrel::test::rmsLevel (out, 1, steadyStart, steadyLength), 0.5 / std::sqrt (2.0), 0.001);
        EXPECT_GT (out.getMagnitude (0, length - length / 50, length / 50), 0.0f);
        EXPECT_EQ (out.getMagnitude (0, length, 4096), 0.0f);
        EXPECT_FALSE (devices.isTestSoundPlaying());

        devices.deviceManager.closeAudioDevice();
    }
}

TEST_F (TestToneTest, StartingPlayingAndEndingTheToneNeverAllocatesFreesOrLocksOnTheAudioThread)
{
    auto* device = openTestDevice (devices.deviceManager, 2, 2, 48000.0, 256);
    ASSERT_NE (device, nullptr);

    // The device manager's callback takes JUCE's own callback lock once a block; the tone must add
    // nothing to that.
    audiothreadchecks::Counts idle, playing;
    run (*device, 256 * 40, idle);

    devices.playTestSound();
    auto out = run (*device, 256 * 100, playing);       // starts, plays to half way
    devices.playTestSound();                            // and again from the start, to its end
    audiothreadchecks::Counts replay;
    auto second = run (*device, 256 * 200, replay);

    EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.4f);
    auto reference = referenceTone (48000.0);                               // restarted from its first sample
    EXPECT_NEAR (second.getSample (0, 3000), reference.getSample (0, 3000), 1.0e-5f);
    EXPECT_NEAR (second.getSample (1, 47000), reference.getSample (0, 47000), 1.0e-4f);
    EXPECT_EQ (second.getMagnitude (0, 48000, second.getNumSamples() - 48000), 0.0f);

    for (auto* counts : { &playing, &replay })
    {
        EXPECT_EQ (counts->allocations, 0);
        EXPECT_EQ (counts->deletions, 0);
    }

    EXPECT_EQ (playing.locks, idle.locks * 100 / 40);
    EXPECT_EQ (replay.locks, idle.locks * 200 / 40);
}

TEST_F (TestToneTest, WithoutAnOpenDeviceNothingPlays)
{
    devices.playTestSound();
    EXPECT_FALSE (devices.isTestSoundPlaying());

    // A tone asked for before a device opens does not start by itself later.
    auto* device = openTestDevice (devices.deviceManager, 2, 2, 48000.0, 256);
    ASSERT_NE (device, nullptr);
    audiothreadchecks::Counts counts;
    auto out = run (*device, 4096, counts);
    EXPECT_EQ (out.getMagnitude (0, 4096), 0.0f);
}
