#include "SynthTestFixture.h"

#include <cstring>
#include <functional>

namespace tembrel::test
{

namespace
{
    /** The first sample of a note of the tiny SoundFont (an instant attack) that stands out. */
    int onsetOf (const float* samples, int numSamples)
    {
        return findOnset (samples, numSamples, 1.0e-3f);
    }

    int onsetOf (const juce::AudioBuffer<float>& b)
    {
        return onsetOf (b.getReadPointer (0), b.getNumSamples());
    }

    /** Level of the signal's component at the frequency, relative to the level of the whole. */
    double shareAt (const float* x, int n, double frequency, double rate)
    {
        double c = 0.0, s = 0.0, total = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const auto w = juce::MathConstants<double>::twoPi * frequency * i / rate;
            c += x[i] * std::cos (w);
            s += x[i] * std::sin (w);
            total += (double) x[i] * x[i];
        }

        return total > 0.0 ? std::sqrt (2.0 * (c * c + s * s)) / n / std::sqrt (total / n) : 0.0;
    }
}

TEST_F (SynthTest, ANoteStartsAtTheStepBeginningNearestToIt)
{
    // FluidSynth starts notes at the beginnings of its 64-sample steps, counted from the
    // synthesiser's first sample; blocks of 512 keep the 32-sample marks where they fall.
    const auto reference = onsetOf (render (*makeSynth (soundFont), 4096, { noteOn (0, 1, 69) }));
    ASSERT_GE (reference, 0);

    struct Case { int position, step; };

    for (auto c : { Case { 0, 0 }, Case { 1, 0 }, Case { 31, 0 }, Case { 32, 64 }, Case { 63, 64 }, Case { 64, 64 },
                    Case { 95, 64 }, Case { 96, 128 }, Case { 600, 576 }, Case { 1000, 1024 } })
    {
        auto fresh = makeSynth (soundFont);
        EXPECT_EQ (onsetOf (render (*fresh, 4096, { noteOn (c.position, 1, 69) })), reference + c.step) << c.position;
    }
}

TEST_F (SynthTest, PlaybackThatStartsOrJumpsBeginsTheStepsAtItsFirstSample)
{
    const auto reference = onsetOf (render (*makeSynth (soundFont), 4096, { noteOn (0, 1, 69) }));

    // 100 samples leave the synthesiser 36 samples into a step. A block in which playback starts
    // (all notes off while playing) begins a new step at once; a block of a stopped transport
    // goes on with the step it is in, so its note waits for the next step, 28 samples on.
    struct Case { bool playing; int delay; };

    for (auto c : { Case { true, 0 }, Case { false, 28 } })
    {
        auto player = makeSynth (soundFont);
        juce::AudioBuffer<float> out (2, 1024);
        out.clear();
        renderBlock (*player, out, 0, 100, {}, false, c.playing);
        renderBlock (*player, out, 100, 512, { noteOn (100, 1, 69) }, true, c.playing);
        EXPECT_EQ (onsetOf (out.getReadPointer (0, 100), 512), reference + c.delay) << c.playing;
    }
}

TEST_F (SynthTest, EveryRenderAfterAnInitialiseIsTheSameWhateverWasPlayedBefore)
{
    // A phrase with both effect sends up, a pitch bend and a volume change, rendered as a render.
    const std::vector<TimedMidi> phrase {
        { 0, { 0xb0, 91, 127 } }, { 0, { 0xb0, 93, 100 } }, noteOn (10, 1, 69), noteOn (700, 1, 76),
        { 3000, { 0xe0, 0x00, 0x50 } }, { 5000, { 0xb0, 7, 90 } }, noteOff (9000, 1, 69), noteOff (9100, 1, 76)
    };

    auto renderPhrase = [&]
    {
        juce::AudioBuffer<float> out (2, 44100);
        out.clear();

        for (int start = 0; start < out.getNumSamples(); start += hostBlockSize)
        {
            const auto n = std::min (hostBlockSize, out.getNumSamples() - start);
            std::vector<TimedMidi> block;

            for (auto& m : phrase)
                if (m.position >= start && m.position < start + n)
                    block.push_back (m);

            renderBlock (*synth, out, start, n, block, start == 0, true, true);
        }

        return out;
    };

    const auto first = renderPhrase();

    // Live playing in between leaves its own channel state, and the render a step phase of its own.
    synth->initialise ({ sampleRate, hostBlockSize });
    render (*synth, 3000, { { 0, { 0xc0, 1 } }, { 0, { 0xb0, 7, 20 } }, { 0, { 0xe0, 0x7f, 0x7f } }, noteOn (5, 1, 60) });
    juce::AudioBuffer<float> odd (2, 100);
    renderBlock (*synth, odd, 0, 77, { noteOn (3, 1, 64) }, false, true, true);

    synth->initialise ({ sampleRate, hostBlockSize });
    const auto second = renderPhrase();

    ASSERT_GT (rmsLevel (first, 0, 0, first.getNumSamples()), 0.01);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (first.getReadPointer (ch), second.getReadPointer (ch), sizeof (float) * (size_t) first.getNumSamples()), 0) << ch;
}

TEST_F (SynthTest, LiveChannelsKeepTheirStateAcrossAnInitialiseWhileRendersStartFromTheDefaults)
{
    render (*synth, 512, { { 0, { 0xb0, 7, 0 } } });    // channel 1 silenced live
    synth->initialise ({ sampleRate, hostBlockSize });

    juce::AudioBuffer<float> live (2, 4096), rendered (2, 4096);
    renderBlock (*synth, live, 0, 4096, { noteOn (0, 1, 69) });
    renderBlock (*synth, rendered, 0, 4096, { noteOn (0, 1, 69) }, true, true, true);

    EXPECT_LT (rmsLevel (live, 0, 1024, 2048), 1.0e-5);
    EXPECT_GT (rmsLevel (rendered, 0, 1024, 2048), 0.01);
}

TEST_F (SynthTest, KeptChannelSettingsHoldAfterEveryFreshStart)
{
    // Channel 1 at volume 0 and channel 2 at program 1 ("Bright"), kept while nothing plays.
    synth->keepChannelSetting (juce::MidiMessage::controllerEvent (1, 7, 0));
    synth->keepChannelSetting (juce::MidiMessage::programChange (2, TinySoundFont::brightProgram));

    // The bright program's third harmonic carries a good part of its level; the sine has none.
    auto levels = [&] (bool rendering)
    {
        juce::AudioBuffer<float> one (2, 4096), two (2, 4096);
        renderBlock (*synth, one, 0, 4096, { noteOn (0, 1, 69) }, true, true, rendering);
        renderBlock (*synth, two, 0, 4096, { noteOn (0, 2, 69) }, true, true, rendering);
        return std::pair { rmsLevel (one, 0, 1024, 2048), shareAt (two.getReadPointer (0, 1024), 2048, 3.0 * TinySoundFont::rootFrequency, sampleRate) };
    };

    struct Case { const char* when; std::function<void()> start; bool rendering; };

    for (auto& c : { Case { "initialise, live", [&] { synth->initialise ({ sampleRate, hostBlockSize }); }, false },
                     Case { "initialise, render", [&] { synth->initialise ({ sampleRate, hostBlockSize }); }, true },
                     Case { "another SoundFont, live", [&] { synth->loadSoundfont (writeTinySoundFont (folder.getFile(), "other.sf2")); }, false } })
    {
        c.start();
        const auto [volume, thirdHarmonic] = levels (c.rendering);
        EXPECT_LT (volume, 1.0e-5) << c.when;
        EXPECT_GT (thirdHarmonic, 0.4) << c.when;
    }

    // Without them, both channels play the plain sine at full level.
    auto plain = makeSynth (soundFont);
    juce::AudioBuffer<float> two (2, 4096);
    renderBlock (*plain, two, 0, 4096, { noteOn (0, 2, 69) }, true, true, true);
    EXPECT_LT (shareAt (two.getReadPointer (0, 1024), 2048, 3.0 * TinySoundFont::rootFrequency, sampleRate), 0.05);
}

} // namespace tembrel::test
