// Start-up cost of the engine's five SoundFont synthesisers against FluidSynth alone loading each
// distinct file once, and render speed of a dense pattern through the synthesiser against
// FluidSynth alone. Each start-up variant runs in a fresh process so its resident memory is clean.
//
//   synth_bench [--runs N] [--fluid FluidR3_GM.sf2] [--drums TimGM6mb.sf2]

#include "DensePattern.h"
#include "ResidentMemory.h"
#include "SideBySide.h"
#include "engine/synth/SoundfontSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <unistd.h>

using namespace tembrel::bench;

namespace
{
    // Default SoundFont paths, replaced by the --fluid and --drums arguments.
    struct Files
    {
        juce::File generalMidi { "/usr/share/sounds/sf2/FluidR3_GM.sf2" };
        juce::File drums { "/usr/share/sounds/sf2/TimGM6mb.sf2" };
    };

    // The median start-up time of a variant and how much its resident memory grew.
    struct Cost
    {
        double milliseconds = 0.0;
        double megabytes = 0.0;
    };

    //==============================================================================
    // Start-up variants, each run in a child process. They print "milliseconds megabytes".
    void runFluidSynthOncePerFile (const Files& files)
    {
        // Nothing here is deleted, so the loaded SoundFonts are still resident when runVariant
        // reads the memory afterwards. The child process ends straight after.
        auto* settings = new_fluid_settings();
        auto* synth = new_fluid_synth (settings);

        for (auto& f : { files.generalMidi, files.drums })
            if (fluid_synth_sfload (synth, f.getFullPathName().toRawUTF8(), 1) == FLUID_FAILED)
                std::fprintf (stderr, "cannot load %s\n", f.getFullPathName().toRawUTF8());
    }

    void runFluidSynthPerSynth (const Files& files)
    {
        // Five synths load three copies of the General MIDI file and two of the drum file, each
        // its own copy.
        for (auto& f : { files.generalMidi, files.generalMidi, files.generalMidi, files.drums, files.drums })
        {
            auto* settings = new_fluid_settings();
            auto* synth = new_fluid_synth (settings);
            fluid_synth_sfload (synth, f.getFullPathName().toRawUTF8(), 1);
        }
    }

    // This vector is kept at namespace scope so the synths outlive runEngineSynths and their
    // memory is counted.
    std::vector<std::unique_ptr<daw::SoundfontSynth>> engineSynths;

    void runEngineSynths (const Files& files)
    {
        for (auto& f : { files.generalMidi, files.generalMidi, files.generalMidi, files.drums, files.drums })
        {
            engineSynths.push_back (std::make_unique<daw::SoundfontSynth> (daw::PluginCreationInfo { nullptr, juce::ValueTree ("PLUGIN"), true }));
            engineSynths.back()->setGain (1.0f);
            engineSynths.back()->loadSoundfont (f);
            engineSynths.back()->initialise ({ 48000.0, 512 });
        }
    }

    // An unknown name returns 1 and prints nothing, which makes measureInChild's field check fail.
    int runVariant (const juce::String& name, const Files& files)
    {
        // Both readings come from this same process, so the difference is what the variant added.
        auto before = residentMegabytes (::getpid());
        auto start = juce::Time::getMillisecondCounterHiRes();

        if (name == "fluidsynth-once")          runFluidSynthOncePerFile (files);
        else if (name == "fluidsynth-each")     runFluidSynthPerSynth (files);
        else if (name == "engine")              runEngineSynths (files);
        else                                    return 1;

        auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        // The output is "milliseconds megabytes", for example "812.5 140.2", which measureInChild
        // splits at the blank.
        std::printf ("%f %f\n", elapsed, residentMegabytes (::getpid()) - before);
        return 0;
    }

    // Each run starts this same executable with --variant first, which is the only position main
    // checks, and passOn forwards --fluid and --drums so the child loads the same files. Any
    // failed run makes the whole result zero.
    Cost measureInChild (const juce::String& variant, const juce::StringArray& passOn, int runs)
    {
        std::vector<double> times, sizes;

        for (int i = 0; i < runs; ++i)
        {
            juce::ChildProcess child;
            juce::StringArray args { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                     "--variant", variant };
            args.addArray (passOn);

            if (! child.start (args))
                return {};

            // Reading all output waits for the child to end. Any extra printed word changes the
            // field count and fails the measurement.
            auto fields = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", "");
            if (fields.size() != 2)
                return {};

            times.push_back (fields[0].getDoubleValue());
            sizes.push_back (fields[1].getDoubleValue());
        }

        // Each figure is the median over the runs. For example, times of 800, 950 and 820 give
        // 820.
        return { median (std::move (times)), median (std::move (sizes)) };
    }

    //==============================================================================
    double timeEngineSynthRender (const juce::File& soundFont, const std::vector<TimedMessage>& pattern,
                                  double seconds, double sampleRate, int blockSize)
    {
        daw::SoundfontSynth synth ({ nullptr, juce::ValueTree ("PLUGIN"), true });
        // Here the synth is initialised before the SoundFont is loaded.
        synth.initialise ({ sampleRate, blockSize });

        if (! synth.loadSoundfont (soundFont))
            return -1.0;

        juce::AudioBuffer<float> dest (2, blockSize);
        auto midi = std::make_unique<daw::MidiMessageArray>();
        auto totalSamples = (juce::int64) (seconds * sampleRate);
        size_t next = 0;

        auto start = juce::Time::getMillisecondCounterHiRes();

        for (juce::int64 blockStart = 0; blockStart < totalSamples; blockStart += blockSize)
        {
            auto blockEnd = std::min (totalSamples, blockStart + blockSize);
            midi->clear();

            // Every message whose sample falls before blockEnd goes into this block, timestamped
            // from the block start. For example, sample 12144 in the block at 11776 gets 368.
            for (; next < pattern.size() && (juce::int64) (pattern[next].time * sampleRate) < blockEnd; ++next)
                midi->add (pattern[next].bytes.data(), pattern[next].size,
                           (double) ((juce::int64) (pattern[next].time * sampleRate) - blockStart));

            // A fresh render context is used for each block, with only the buffer, the sample
            // count and the MIDI list set. The output buffer is reused.
            daw::PluginRenderContext rc;
            rc.destBuffer = &dest;
            // The last block can be shorter than blockSize when the total is not a multiple of it.
            rc.bufferNumSamples = (int) (blockEnd - blockStart);
            rc.bufferForMidiMessages = midi.get();
            synth.applyToBuffer (rc);
        }

        return juce::Time::getMillisecondCounterHiRes() - start;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    Files files;
    int runs = 3;
    juce::StringArray passOn;

    // Options are read in pairs, and a flag with no following value is ignored. --runs is raised
    // to at least 1.
    for (int i = 0; i + 1 < args.size(); ++i)
    {
        if (args[i] == "--fluid")        { files.generalMidi = juce::File (args[i + 1]); passOn.addArray ({ args[i], args[i + 1] }); }
        else if (args[i] == "--drums")   { files.drums = juce::File (args[i + 1]); passOn.addArray ({ args[i], args[i + 1] }); }
        else if (args[i] == "--runs")    runs = std::max (1, args[i + 1].getIntValue());
    }

    // In child mode the program measures a single variant and returns before the SoundFont check.
    if (args[0] == "--variant")
        return runVariant (args[1], files);

    if (! files.generalMidi.existsAsFile() || ! files.drums.existsAsFile())
    {
        std::fprintf (stderr, "SoundFonts not found (fluid-soundfont-gm, timgm6mb-soundfont)\n");
        return 1;
    }

    std::printf ("Start-up: 5 synthesisers (3 x %s, 2 x %s), median of %d fresh processes\n",
                 files.generalMidi.getFileName().toRawUTF8(), files.drums.getFileName().toRawUTF8(), runs);

    // The three variants run one after another, each in runs fresh processes.
    auto floor = measureInChild ("fluidsynth-once", passOn, runs);
    auto engine = measureInChild ("engine", passOn, runs);
    auto unshared = measureInChild ("fluidsynth-each", passOn, runs);

    std::printf ("  FluidSynth alone, each distinct file once: %8.1f ms  %8.1f MB\n", floor.milliseconds, floor.megabytes);
    std::printf ("  engine synthesisers (shared SoundFonts):   %8.1f ms  %8.1f MB\n", engine.milliseconds, engine.megabytes);
    std::printf ("  for reference, every synthesiser its own:  %8.1f ms  %8.1f MB\n", unshared.milliseconds, unshared.megabytes);
    std::printf ("  ratio engine / floor: time %.2f, memory %.2f (goal: at most 1.3 each)\n",
                 engine.milliseconds / floor.milliseconds, engine.megabytes / floor.megabytes);

    constexpr double seconds = 60.0, sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // With 60 s the pattern holds 7648 note-ons.
    auto pattern = makeDensePattern (seconds);
    int noteOns = 0;
    for (auto& m : pattern)
        noteOns += (m.bytes[0] & 0xf0) == 0x90 ? 1 : 0;

    std::printf ("Render: %.0f s of a dense pattern (%d notes on 16 channels) with %s at %.0f Hz, blocks of %d\n",
                 seconds, noteOns, files.generalMidi.getFileName().toRawUTF8(), sampleRate, blockSize);

    // FluidSynth and SoundfontSynth alternate each run, and each side reports the median of its
    // runs.
    auto [aloneMs, pluginMs] = mediansTakenInTurn (runs,
        [&] { return timeFluidSynthRender (files.generalMidi, pattern, seconds, sampleRate, blockSize); },
        [&] { return timeEngineSynthRender (files.generalMidi, pattern, seconds, sampleRate, blockSize); });

    // Times real time is 60000 ms divided by the elapsed time. For example, 1200 ms gives 50 x.
    std::printf ("  FluidSynth alone:  %8.1f ms (%.0f x real time)\n", aloneMs, seconds * 1000.0 / aloneMs);
    std::printf ("  SoundfontSynth:    %8.1f ms (%.0f x real time)\n", pluginMs, seconds * 1000.0 / pluginMs);
    std::printf ("  ratio SoundfontSynth / FluidSynth alone: %.2f\n", pluginMs / aloneMs);
    return 0;
}
