/*
 * Renders the tiny SoundFont through makeSynth and render and compares RMS levels. Controller 91
 * must feed its own channel to the reverb and controller 93 must feed its own channel to the
 * chorus. Another channel, a value of 0, or effects switched off with setReverbAndChorus must
 * leave the sound as it would be without the send. When allocation counting is built in, a third
 * test moves sends and notes during live rendering and during a render, switches effects off and
 * on, and requires no allocation, no lock, and that the effects ran in inline parallel regions.
 */
#include "SynthTestFixture.h"
#include "engine/synth/InlineParallelRegions.h"

#if TEMBREL_COUNT_ALLOCATIONS
 #include "support/AllocationCounter.h"
#endif

namespace tembrel::test
{

namespace
{
    // Channel is 1-based. For example, channel 2 gives status 0xb0 | 1 = 0xb1.
    TimedMidi controller (double position, int channel, int number, int value)
    {
        return { position, { (juce::uint8) (0xb0 | (channel - 1)), (juce::uint8) number, (juce::uint8) value } };
    }

    // One second of audio counted in samples at the fixture's sample rate.
    constexpr int second = (int) SynthTest::sampleRate;
}

TEST_F (SynthTest, ControllerNinetyOneSendsItsChannelToTheReverb)
{
    // A staccato note (the tiny SoundFont stops at once on its note off), then what follows it
    // from 0.8 s to 2 s: only the reverb's tail.
    auto tail = [&] (std::vector<TimedMidi> midi, bool effects)
    {
        auto player = makeSynth (soundFont);
        player->setReverbAndChorus (effects);
        midi.push_back (noteOn (100, 1, 69));
        midi.push_back (noteOff (100 + second / 10, 1, 69));
        // The note stops 0.1 s after it starts. The window starts 0.8 s after the note and runs
        // 1.2 s, ending 2 s after the note, which is the end of the render.
        const auto out = render (*player, 2 * second + 200, midi);
        return rmsLevel (out, 0, 100 + (int) (0.8 * second), (int) (1.2 * second));
    };

    const auto dry = tail ({}, true);
    const auto wet = tail ({ controller (0, 1, 91, 127) }, true);

    EXPECT_GT (wet, 4.0 * dry);
    // The absolute floor keeps an almost silent wet tail from passing only because the dry tail is
    // smaller still.
    EXPECT_GT (wet, 1.0e-5);

    struct Case { const char* what; std::vector<TimedMidi> midi; bool effects; };

    for (auto& c : { Case { "controller 91 on another channel", { controller (0, 2, 91, 127) }, true },
                     Case { "controller 91 at 0", { controller (0, 1, 91, 0) }, true },
                     Case { "reverb and chorus switched off", { controller (0, 1, 91, 127) }, false } })
        EXPECT_LT (tail (c.midi, c.effects), wet / 4.0) << c.what;
}

TEST_F (SynthTest, ControllerNinetyThreeSendsItsChannelToTheChorus)
{
    // A held note: the chorus adds its moving copies to the plain sine.
    auto held = [&] (std::vector<TimedMidi> midi)
    {
        midi.push_back (noteOn (0, 1, 69));
        return render (*makeSynth (soundFont), second, midi);
    };

    const auto plain = held ({});
    const auto start = second / 4, numSamples = second / 2;

    struct Case { const char* what; std::vector<TimedMidi> midi; bool changes; };

    for (auto& c : { Case { "controller 93 at 127", { controller (0, 1, 93, 127) }, true },
                     Case { "controller 93 at 127, late", { controller (second / 8, 1, 93, 127) }, true },
                     Case { "controller 93 on another channel", { controller (0, 3, 93, 127) }, false } })
    {
        auto out = held (c.midi);
        // Subtracting the plain render leaves only what the chorus added on channel 0. change is
        // that difference's RMS over 0.25 s to 0.75 s, relative to the plain RMS.
        out.addFrom (0, 0, plain, 0, 0, second, -1.0f);
        const auto change = rmsLevel (out, 0, start, numSamples) / rmsLevel (plain, 0, start, numSamples);

        if (c.changes)
            EXPECT_GT (change, 0.05) << c.what;
        else
            EXPECT_LT (change, 1.0e-4) << c.what;
    }
}

#if TEMBREL_COUNT_ALLOCATIONS
TEST_F (SynthTest, ReverbChorusAndControllerChangesWhilePlayingNeitherAllocateNorLock)
{
    // Both sends up on several channels, notes that start and stop, and controllers moving under
    // them, live and in a render, with the effects switched off and on again on the way.
    std::vector<TimedMidi> midi;

    // Channels 1 to 4 each get both sends at full value and a note of their own.
    for (int channel = 1; channel <= 4; ++channel)
    {
        midi.push_back (controller (0, channel, 91, 127));
        midi.push_back (controller (0, channel, 93, 127));
        midi.push_back (noteOn (10 * channel, channel, 57 + channel));
    }

    // Forty changes that cycle through the channels and alternate 91 and 93. The values are (i *
    // 13) % 128, so i = 10 gives 130 % 128 = 2.
    for (int i = 0; i < 40; ++i)
        midi.push_back (controller (40 + 20 * i, 1 + i % 4, i % 2 == 0 ? 91 : 93, (i * 13) % 128));

    midi.push_back (controller (900, 2, 7, 40));
    midi.push_back (noteOff (950, 1, 58));

    const std::vector<TimedMidi> later { controller (100, 1, 91, 0), noteOn (200, 2, 70) };
    juce::AudioBuffer<float> out (2, 8192);
    // Taken before the counted renders, so the increase shows that the effects ran during them.
    const auto regionsBefore = daw::InlineParallelRegions::getNumInlineRegions();
    int allocations = 0, locks = 0;

    {
        ScopedAllocationCounter counter;

        // The same sequence runs both live and in a render, each as the final renderBlock argument
        // selects.
        for (bool rendering : { false, true })
        {
            renderBlock (*synth, out, 0, 1024, midi, true, true, rendering);
            // Switching the effects off and on between blocks is counted too.
            synth->setReverbAndChorus (false);
            renderBlock (*synth, out, 1024, 1024, {}, false, true, rendering);
            synth->setReverbAndChorus (true);
            renderBlock (*synth, out, 2048, 4096, later, false, true, rendering);
            renderBlock (*synth, out, 6144, 333, {}, true, true, rendering);
        }

        allocations = counter.getNumAllocations();
        locks = counter.getNumLocks();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    // The effects really ran, in regions of their own, here on this thread.
    EXPECT_GT (daw::InlineParallelRegions::getNumInlineRegions(), regionsBefore);
    // The audio after the effects are back on must be audible, so silence cannot pass for
    // allocation-free rendering.
    EXPECT_GT (rmsLevel (out, 0, 2048, 4096), 0.01);
}
#endif

} // namespace tembrel::test
