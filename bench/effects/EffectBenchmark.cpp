// Cost per block of each built-in effect at 48 kHz, 512 samples, stereo, against the JUCE dsp
// processor (or Rubber Band call) it is built on, run bare with the same settings. Both sides
// process the same noise, block by block, in turns.
//
//   effects_bench [--runs N] [--blocks N]

#include "SideBySide.h"

#include "daw/plugins/ChorusPlugin.h"
#include "daw/plugins/DelayPlugin.h"
#include "daw/plugins/LowPassPlugin.h"
#include "daw/plugins/PhaserPlugin.h"
#include "daw/plugins/PitchShiftPlugin.h"

#include <rubberband/RubberBandStretcher.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace tembrel::bench;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // A stereo spec at the shared rate and block size; the chorus pair below uses a one-channel
    // spec instead.
    const juce::dsp::ProcessSpec stereoSpec { sampleRate, (juce::uint32) blockSize, 2 };

    // Fixed seed 99, so every block on both sides is the same stereo noise in [-0.5, 0.5).
    juce::AudioBuffer<float> makeNoise()
    {
        juce::Random random (99);
        juce::AudioBuffer<float> b (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (ch, i, random.nextFloat() - 0.5f);

        return b;
    }

    /** Nanoseconds per block of `numBlocks` calls, each on a fresh copy of the input. */
    double timePerBlock (int numBlocks, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work,
                         const std::function<void (juce::AudioBuffer<float>&)>& processBlock)
    {
        // The timed span includes the copy into work, which both sides pay equally.
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < numBlocks; ++i)
        {
            // Processing is in place, so the input is restored each block; without it later blocks
            // would process already processed audio, and the delay's feedback would build on
            // itself.
            work.makeCopyOf (input, true);
            processBlock (work);
        }

        // Total divided by the block count; for example 2000 blocks in 20 ms gives 10,000 ns per
        // block.
        return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count() / numBlocks;
    }

    // Initialises the plugin once at 48 kHz and 512 samples when the closure is built; each call
    // then renders the whole buffer through applyToBuffer. The closure holds a reference, so the
    // plugin must outlive it.
    std::function<void (juce::AudioBuffer<float>&)> viaPlugin (daw::Plugin& plugin)
    {
        plugin.initialise ({ sampleRate, blockSize });

        return [&plugin] (juce::AudioBuffer<float>& b)
        {
            daw::PluginRenderContext rc;
            rc.destBuffer = &b;
            rc.bufferNumSamples = blockSize;
            plugin.applyToBuffer (rc);
        };
    }

    template <typename Processor>
    std::function<void (juce::AudioBuffer<float>&)> viaProcessor (Processor& p)
    {
        // Wraps the buffer without copying and processes it in place.
        return [&p] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block (b);
            p.process (juce::dsp::ProcessContextReplacing<float> (block));
        };
    }

    // Built from an empty "PLUGIN" state, so the plugin starts at its default parameter values;
    // the returned pointer keeps it alive for its scope.
    template <class T>
    juce::ReferenceCountedObjectPtr<T> makePlugin()
    {
        daw::PluginCreationInfo info;
        info.state = juce::ValueTree ("PLUGIN");
        return new T (info);
    }

    struct Row
    {
        const char* name;
        double bare, plugin;
    };
}

int main (int argc, char** argv)
{
    // Options are read in pairs, so a trailing flag without a value is ignored, and values below 1
    // become 1.
    int runs = 7, blocks = 2000;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (juce::String (argv[i]) == "--runs")    runs = juce::jmax (1, std::atoi (argv[i + 1]));
        if (juce::String (argv[i]) == "--blocks")  blocks = juce::jmax (1, std::atoi (argv[i + 1]));
    }

    const auto input = makeNoise();
    juce::AudioBuffer<float> work (2, blockSize);
    std::vector<Row> rows;

    auto measure = [&] (const char* name, std::function<void (juce::AudioBuffer<float>&)> bare,
                        std::function<void (juce::AudioBuffer<float>&)> plugin)
    {
        // 200 untimed blocks per side first, so caches are warm and delay lines and filters hold
        // signal before timing starts.
        timePerBlock (200, input, work, bare);     // warm up both
        timePerBlock (200, input, work, plugin);

        // Each of runs rounds times blocks calls per side; the medians of the per-block averages
        // go in the row.
        const auto [bareNs, pluginNs] = mediansTakenInTurn (runs,
            [&] { return timePerBlock (blocks, input, work, bare); },
            [&] { return timePerBlock (blocks, input, work, plugin); });

        rows.push_back ({ name, bareNs, pluginNs });
    };

    // Delay: JUCE's delay line in the same feedback loop, at the plugin's defaults.
    {
        auto plugin = makePlugin<daw::DelayPlugin>();
        // An eight-second line with no interpolation, since the delay is a whole number of
        // samples: 7200 samples is 150 ms at 48 kHz.
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> line ((int) (8.0 * sampleRate));
        line.prepare (stereoSpec);
        line.setDelay (7200.0f);
        // -6 dB is a gain of about 0.501, so each repeat is about half the one before.
        const float feedback = juce::Decibels::decibelsToGain (-6.0f), wet = 0.3f, dry = 0.7f;

        measure ("delay", [&] (juce::AudioBuffer<float>& b)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* s = b.getWritePointer (ch);

                for (int i = 0; i < blockSize; ++i)
                {
                    const float in = s[i];
                    // Pops before pushing, so the fed-back value contains this echo and repeats
                    // decay by the feedback gain on each pass.
                    const float echo = line.popSample (ch);
                    line.pushSample (ch, in + feedback * echo);
                    s[i] = dry * in + wet * echo;
                }
            }
        }, viaPlugin (*plugin));
    }

    // Chorus: JUCE's stereo chorus at the same settings.
    {
        auto plugin = makePlugin<daw::ChorusPlugin>();
        juce::dsp::Chorus<float> chorus;
        chorus.setRate (1.0f);
        chorus.setDepth (0.3f);
        // The centre delay is taken from the plugin's own constant, so both sides delay by the
        // same amount.
        chorus.setCentreDelay (daw::ChorusPlugin::centreDelayMs);
        chorus.setFeedback (0.0f);
        chorus.setMix (0.5f);
        chorus.prepare (stereoSpec);
        measure ("chorus", viaProcessor (chorus), viaPlugin (*plugin));

        // The plugin's width runs a chorus per side; the same pair of JUCE choruses run bare.
        auto samePlugin = makePlugin<daw::ChorusPlugin>();
        // Two mono choruses, each prepared for one channel, stand in for the plugin's one chorus
        // per side.
        std::array<juce::dsp::Chorus<float>, 2> pair;

        for (auto& c : pair)
        {
            c.setRate (1.0f);
            c.setDepth (0.3f);
            c.setCentreDelay (daw::ChorusPlugin::centreDelayMs);
            c.setFeedback (0.0f);
            c.setMix (0.5f);
            c.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
        }

        measure ("chorus/pair", [&] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block (b);

            for (size_t ch = 0; ch < 2; ++ch)
            {
                // Each chorus gets its own channel of the buffer: the first the left, the second
                // the right.
                auto side = block.getSingleChannelBlock (ch);
                pair[ch].process (juce::dsp::ProcessContextReplacing<float> (side));
            }
        }, viaPlugin (*samePlugin));
    }

    // Phaser: JUCE's stereo phaser at the same settings.
    {
        auto plugin = makePlugin<daw::PhaserPlugin>();
        juce::dsp::Phaser<float> phaser;
        phaser.prepare (stereoSpec);
        phaser.setRate (0.4f);
        phaser.setDepth (0.5f);
        phaser.setCentreFrequency (daw::PhaserPlugin::centreFrequency);
        phaser.setFeedback (0.7f);
        phaser.setMix (0.5f);
        measure ("phaser", viaProcessor (phaser), viaPlugin (*plugin));
    }

    // Low-pass: JUCE's state-variable filter at the same settings.
    {
        auto plugin = makePlugin<daw::LowPassPlugin>();
        juce::dsp::StateVariableTPTFilter<float> filter;
        filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        filter.setCutoffFrequency (4000.0f);
        // A resonance of 1/√2, about 0.707, gives a flat Butterworth response with no peak at the
        // cutoff.
        filter.setResonance (1.0f / juce::MathConstants<float>::sqrt2);
        filter.prepare (stereoSpec);
        measure ("lowpass", viaProcessor (filter), viaPlugin (*plugin));
    }

    // Pitch shifter: Rubber Band's real-time stretcher with the same options, +7 semitones.
    {
        auto plugin = makePlugin<daw::PitchShiftPlugin>();
        plugin->semitonesUp->setParameter (7.0f, juce::dontSendNotification);

        using RB = RubberBand::RubberBandStretcher;
        RB stretcher ((size_t) sampleRate, 2,
                      RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionWindowShort | RB::OptionPitchHighConsistency | RB::OptionChannelsTogether,
                      1.0, std::pow (2.0, 7.0 / 12.0));
        // Tells the stretcher that no call to process() passes more than one block.
        stretcher.setMaxProcessSize (blockSize);

        measure ("pitchShifter", [&] (juce::AudioBuffer<float>& b)
        {
            stretcher.process (b.getArrayOfReadPointers(), blockSize, false);

            // The real-time stretcher has latency; until a full block is available nothing is
            // retrieved, and the buffer keeps its input copy for that block.
            if (stretcher.available() >= blockSize)
                stretcher.retrieve (b.getArrayOfWritePointers(), blockSize);
        }, viaPlugin (*plugin));
    }

    std::printf ("Cost per block, 48 kHz, 512 samples, stereo; median of %d runs of %d blocks\n", runs, blocks);
    std::printf ("%-14s %12s %12s %8s\n", "effect", "bare (us)", "plugin (us)", "ratio");

    for (auto& r : rows)
        std::printf ("%-14s %12.2f %12.2f %8.3f\n", r.name, r.bare / 1000.0, r.plugin / 1000.0, r.plugin / r.bare);

    return 0;
}
