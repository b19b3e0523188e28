// Hosting external plugins, at 48 kHz in blocks of 512.
//
// 1. The live device callback of the dense song (see live_callback_bench) with the LV2 amplifier
//    (eg-amp, from Debian) first on each of its four audio tracks, against the same song with the
//    four amplifiers bypassed in place plus four instances of the amplifier run bare through
//    AudioPluginInstance::processBlock in a loop; taken in turn in the same run. Also each side of
//    that sum, and one amplifier's block through the hosting code against its bare processBlock.
// 2. Scanning every installed LV2 and VST3 plugin with the out-of-process scanner (one child per
//    plugin file, each type loaded once to prove it loads), against the same work in-process, and
//    against JUCE's plain in-process scan (descriptions only).
//
//   plugin_hosting_bench [--runs N] [--seconds S] [--fluid FluidR3_GM.sf2]

#include "LiveRig.h"
#include "SideBySide.h"
#include "SongPatternClips.h"

#include "daw/engine/OutOfProcessPluginScanner.h"
#include "daw/plugins/ExternalPlugin.h"
#include "daw/playback/TransportControl.h"

#include <chrono>
#include <cstdio>

using namespace tembrel::bench;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr const char* ampUri = "http://lv2plug.in/plugins/eg-amp";

    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    juce::AudioPluginFormat* findFormat (juce::AudioPluginFormatManager& formats, const juce::String& name)
    {
        for (auto* f : formats.getFormats())
            if (f->getName() == name)
                return f;

        return nullptr;
    }

    std::optional<juce::PluginDescription> describeAmp (juce::AudioPluginFormatManager& formats)
    {
        juce::OwnedArray<juce::PluginDescription> found;

        if (auto* lv2 = findFormat (formats, "LV2"))
            lv2->findAllTypesForFile (found, ampUri);

        if (found.isEmpty())
            return {};

        return *found[0];
    }

    /** Mean milliseconds per callback of the dense song with an amplifier first on each audio
        track, enabled or bypassed; negative on failure. */
    double timeSongWithAmps (const SongBenchOptions& options, const std::vector<TimedMessage>& pattern, bool ampsEnabled)
    {
        LiveRig rig (sampleRate, blockSize);
        auto& edit = *rig.edit;
        auto description = describeAmp (rig.engine.getPluginManager().pluginFormatManager);

        if (rig.device == nullptr || ! description || ! buildDenseSong (edit, options.soundFont, pattern, options.seconds))
            return -1.0;

        for (int i = 0; i < 4; ++i)
        {
            auto amp = edit.getPluginCache().createNewPlugin (daw::ExternalPlugin::xmlTypeName, *description);

            if (amp == nullptr || ! dynamic_cast<daw::ExternalPlugin&> (*amp).isLoaded())
                return -1.0;

            amp->setEnabled (ampsEnabled);
            daw::getAudioTracks (edit)[3 + i]->pluginList.insertPlugin (amp, 0, nullptr);
        }

        auto& transport = edit.getTransport();
        transport.position = 0.0;
        transport.play (false);

        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        in.clear();
        const int numBlocks = (int) (options.seconds * sampleRate / blockSize);
        double callbackMs = 0.0;
        float peak = 0.0f;

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto before = Clock::now();
            rig.device->processBlock (in, out);
            callbackMs += millisecondsSince (before);
            peak = std::max (peak, out.getMagnitude (0, 0, blockSize));
        }

        transport.stop (false, true);
        return peak > 0.01f ? callbackMs / numBlocks : -1.0;
    }

    /** Milliseconds per block of four amplifier instances run bare, one processBlock each. */
    double timeBareAmps (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description, int numBlocks)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> amps;
        juce::String error;

        for (int i = 0; i < 4; ++i)
        {
            amps.push_back (formats.createPluginInstance (description, sampleRate, blockSize, error));

            if (amps.back() == nullptr)
                return -1.0;

            amps.back()->prepareToPlay (sampleRate, blockSize);
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);
        const auto start = Clock::now();

        for (int b = 0; b < numBlocks; ++b)
        {
            for (auto& amp : amps)
            {
                buffer.setSample (0, 0, random.nextFloat());
                amp->processBlock (buffer, midi);
            }
        }

        const auto ms = millisecondsSince (start) / numBlocks;

        for (auto& amp : amps)
            amp->releaseResources();

        return ms;
    }

    /** Microseconds per block of one amplifier through the hosting code and bare. */
    std::pair<double, double> timeOneAmpHostedAndBare (daw::Engine& engine, const juce::PluginDescription& description,
                                                       int runs, int numBlocks)
    {
        auto edit = std::make_unique<daw::Edit> (daw::Edit::Options { engine, daw::loadEditFromFile (engine, {}, daw::ProjectItemID::createNewID (0)),
                                                                      daw::ProjectItemID::createNewID (0) });
        daw::ExternalPlugin::Ptr hosted (dynamic_cast<daw::ExternalPlugin*> (
            edit->getPluginCache().createNewPlugin (daw::ExternalPlugin::xmlTypeName, description).get()));
        juce::String error;
        auto bare = engine.getPluginManager().pluginFormatManager.createPluginInstance (description, sampleRate, blockSize, error);

        if (hosted == nullptr || ! hosted->isLoaded() || bare == nullptr)
            return { -1.0, -1.0 };

        const auto use = hosted->acquireForRendering ({ sampleRate, blockSize });
        bare->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize), mono (1, blockSize);
        juce::MidiBuffer midiBuffer;
        daw::MidiMessageArray midi;
        daw::PluginRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = blockSize;
        rc.bufferForMidiMessages = &midi;

        auto timeBlocks = [&] (auto&& block)
        {
            const auto start = Clock::now();

            for (int b = 0; b < numBlocks; ++b)
                block();

            return millisecondsSince (start) * 1000.0 / numBlocks;
        };

        const auto [bareUs, hostedUs] = mediansTakenInTurn (runs,
            [&] { return timeBlocks ([&] { bare->processBlock (mono, midiBuffer); }); },
            [&] { return timeBlocks ([&] { hosted->applyToBuffer (rc); }); });

        hosted->releaseFromRendering (use);
        bare->releaseResources();
        return { hostedUs, bareUs };
    }

    //==============================================================================
    struct ScanFigures
    {
        double milliseconds = 0.0;
        int numTypes = 0, numRefused = 0;
    };

    enum class ScanKind { outOfProcess, inProcessLoading, inProcessPlain };

    /** Finds every type of the format's installed plugins, one file after another, as the plugin
        list's scanner does. */
    ScanFigures scanInstalled (juce::AudioPluginFormatManager& formats, ScanKind kind)
    {
        /** The scanner child's work, done here: find the types, then load each once. */
        struct LoadingScanner : public juce::KnownPluginList::CustomScanner
        {
            bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                                     const juce::String& fileOrIdentifier) override
            {
                format.findAllTypesForFile (result, fileOrIdentifier);
                juce::String error;

                for (auto* d : result)
                    if (format.createInstanceFromDescription (*d, 44100.0, 512, error) == nullptr)
                        return false;

                return true;
            }
        };

        juce::KnownPluginList list;

        if (kind == ScanKind::outOfProcess)
            list.setCustomScanner (std::make_unique<daw::OutOfProcessPluginScanner>());
        else if (kind == ScanKind::inProcessLoading)
            list.setCustomScanner (std::make_unique<LoadingScanner>());

        const auto start = Clock::now();

        for (auto* format : formats.getFormats())
        {
            juce::PluginDirectoryScanner scanner (list, *format, format->getDefaultLocationsToSearch(), true, {}, false);
            juce::String name;

            while (scanner.scanNextFile (false, name)) {}
        }

        return { millisecondsSince (start), list.getNumTypes(), list.getBlacklistedFiles().size() };
    }
}

int main (int argc, char** argv)
{
    auto options = parseSongBenchOptions (argc, argv, 10.0);

    if (! options)
        return 1;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    daw::Engine engine ("HostingBench");
    engine.getPluginManager().createBuiltInType<daw::SoundfontSynth>();
    auto& formats = engine.getPluginManager().pluginFormatManager;
    const auto description = describeAmp (formats);

    if (! description)
    {
        std::fprintf (stderr, "The LV2 amplifier %s is not installed (package lv2-examples)\n", ampUri);
        return 1;
    }

    const auto pattern = makeDensePattern (options->seconds);
    const int numBlocks = (int) (options->seconds * sampleRate / blockSize);

    // Baseline: the song with the amplifiers bypassed, plus the amplifiers run bare.
    const auto figures = figuresTakenInTurn (options->runs,
        [&] { return std::pair { timeSongWithAmps (*options, pattern, false), timeBareAmps (formats, *description, numBlocks) }; },
        [&] { return timeSongWithAmps (*options, pattern, true); });

    std::vector<double> bypassed, bare, baseline;

    for (auto& [song, amps] : figures.first)
    {
        bypassed.push_back (song);
        bare.push_back (amps);
        baseline.push_back (song + amps);
    }

    const auto hostedMs = median (std::vector<double> (figures.second));
    const auto baselineMs = median (baseline);
    const auto [hostedUs, bareUs] = timeOneAmpHostedAndBare (engine, *description, options->runs, 20000);

    std::printf ("Plugin hosting: dense song (36 tracks, 2 SoundFont synthesisers) at %.0f Hz, blocks of %d, %.0f s, median of %d\n",
                 sampleRate, blockSize, options->seconds, options->runs);
    std::printf ("  song with the four LV2 amplifiers bypassed:           %8.4f ms per block\n", median (bypassed));
    std::printf ("  four amplifiers run bare through processBlock:        %8.4f ms per block\n", median (bare));
    std::printf ("  baseline (the two above):                             %8.4f ms per block\n", baselineMs);
    std::printf ("  device callback, song with the four amplifiers hosted: %8.4f ms per block\n", hostedMs);
    std::printf ("  ratio hosted / baseline: %.3f (goal: at most 1.2)\n", hostedMs / baselineMs);
    std::printf ("  one amplifier, one block: hosted %.3f us, bare processBlock %.3f us, ratio %.2f\n",
                 hostedUs, bareUs, hostedUs / bareUs);

    // Scanning: each kind once in turn, so that all see the same file cache.
    const auto scans = figuresTakenInTurn (options->runs,
        [&] { return std::pair { scanInstalled (formats, ScanKind::inProcessPlain), scanInstalled (formats, ScanKind::inProcessLoading) }; },
        [&] { return scanInstalled (formats, ScanKind::outOfProcess); });

    std::vector<double> plainMs, loadingMs, childMs;

    for (auto& [plain, loading] : scans.first)
    {
        plainMs.push_back (plain.milliseconds);
        loadingMs.push_back (loading.milliseconds);
    }

    for (auto& s : scans.second)
        childMs.push_back (s.milliseconds);

    const auto& lastChild = scans.second.back();
    std::printf ("Scanning the installed plugins (LV2 and VST3): %d types found, %d refused, median of %d\n",
                 lastChild.numTypes, lastChild.numRefused, options->runs);
    std::printf ("  in-process, descriptions only:                %8.1f ms\n", median (plainMs));
    std::printf ("  in-process, each type loaded once:            %8.1f ms\n", median (loadingMs));
    std::printf ("  out-of-process (a child per plugin file):     %8.1f ms\n", median (childMs));
    std::printf ("  ratio out-of-process / in-process loading: %.2f; / descriptions only: %.2f\n",
                 median (childMs) / median (loadingMs), median (childMs) / median (plainMs));

    return hostedMs > 0.0 && baselineMs > 0.0 && lastChild.numTypes > 0 ? 0 : 1;
}
