// The live audio callback at 48 kHz in blocks of 512: the whole path from the device through the
// device manager's client list, the playback context and the render graph, with a dense song
// playing (36 tracks laid out as the song edit: two SoundFont synthesisers, four audio tracks with
// reverb, equaliser and compressor, 29 MIDI tracks routed to the synthesisers on their own
// channels, every routed track playing a dense pattern). The floor is FluidSynth alone rendering
// the same notes for both synthesisers, measured in the same run. Then the latency of a note
// injected through the virtual MIDI input, in blocks. Last, the cost of recording: the same song
// played while two stereo inputs record into the edit's folder, against it played alone, timed in
// turn with the blocks at the device's pace; with the mean and the longest time the callback took
// for one block on each side.
//
//   live_callback_bench [--runs N] [--seconds S] [--fluid FluidR3_GM.sf2]

#include "Percentile.h"
#include "SongAgainstFluidSynth.h"
#include "daw/daw.h"
#include "daw/devices/DeviceManager.h"
#include "daw/devices/TestAudioDeviceType.h"
#include "daw/playback/InputDeviceInstance.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/TransportControl.h"
#include "daw/playback/WaveInputDeviceInstance.h"
#include "engine/synth/SoundfontSynth.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace tembrel::bench;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int warmUpBlocks = 20;

    /** An engine with the test device open at the benchmark's rate and block size, with four
        inputs. */
    struct LiveRig
    {
        LiveRig()
        {
            engine.getPluginManager().createBuiltInType<daw::SoundfontSynth>();
            auto& manager = engine.getDeviceManager().deviceManager;
            manager.addAudioDeviceType (std::make_unique<daw::TestAudioIODeviceType> (
                juce::Array<daw::TestAudioIODeviceType::DeviceSpec> { { "Test Device", 4, 2 } }));
            manager.setCurrentAudioDeviceType ("Test", true);
            auto setup = manager.getAudioDeviceSetup();
            setup.sampleRate = sampleRate;
            setup.bufferSize = blockSize;
            manager.setAudioDeviceSetup (setup, true);
            setup.inputDeviceName = setup.outputDeviceName = "Test Device";
            setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
            setup.inputChannels.setRange (0, 4, true);
            setup.outputChannels.setRange (0, 2, true);
            manager.setAudioDeviceSetup (setup, true);
            device = dynamic_cast<daw::TestAudioIODevice*> (manager.getCurrentAudioDevice());
        }

        ~LiveRig()
        {
            edit.reset();
            takeFolder.getFile().deleteRecursively();
        }

        daw::Engine engine { "LiveBench" };
        daw::ProjectItemID id = daw::ProjectItemID::createNewID (0);
        juce::TemporaryFile takeFolder;
        std::unique_ptr<daw::Edit> edit = makeEdit();

        std::unique_ptr<daw::Edit> makeEdit()
        {
            // Takes are written beside the edit's file, so the edit gets one in a scratch folder.
            takeFolder.getFile().createDirectory();
            daw::Edit::Options options { engine, daw::loadEditFromFile (engine, {}, id), id };
            options.editFileRetriever = [file = takeFolder.getFile().getChildFile ("song")] { return file; };
            return std::make_unique<daw::Edit> (options);
        }
        daw::TestAudioIODevice* device = nullptr;
    };

    /** Mean milliseconds per callback with the song playing; negative on failure. */
    double timeLiveCallback (const juce::File& soundFont, const std::vector<TimedMessage>& pattern, double seconds)
    {
        LiveRig rig;
        auto& edit = *rig.edit;

        if (rig.device == nullptr || ! buildDenseSong (edit, soundFont, pattern, seconds))
            return -1.0;

        auto& transport = edit.getTransport();
        transport.position = 0.0;
        transport.play (false);

        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        in.clear();
        const int numBlocks = (int) (seconds * sampleRate / blockSize);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        float peak = 0.0f;

        for (int b = 0; b < numBlocks; ++b)
        {
            rig.device->processBlock (in, out);
            peak = std::max (peak, out.getMagnitude (0, 0, blockSize));
        }

        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        transport.stop (false, true);

        // A silent song would make a meaningless figure.
        return peak > 0.01f ? elapsed / numBlocks : -1.0;
    }

    /** Median, mean and longest milliseconds of one callback with the song playing. The median
        is the callback's own cost; the mean and the longest also carry the times the thread was
        not running (the machine may be shared). */
    struct BlockTimes
    {
        double medianMs = -1.0, meanMs = -1.0, longestMs = -1.0;
    };

    /** Plays the dense song through the device callback, and with `recording` records the four
        inputs as two stereo takes onto two of the song's audio tracks meanwhile. */
    BlockTimes timeSongCallback (const juce::File& soundFont, const std::vector<TimedMessage>& pattern,
                                 double seconds, bool recording)
    {
        LiveRig rig;
        auto& edit = *rig.edit;

        if (rig.device == nullptr || ! buildDenseSong (edit, soundFont, pattern, seconds))
            return {};

        auto& devices = rig.engine.getDeviceManager();
        devices.setWaveInputPairStereo (0, true);
        devices.setWaveInputPairStereo (1, true);
        auto& transport = edit.getTransport();
        transport.ensureContextAllocated();
        auto tracks = daw::getAudioTracks (edit);
        int armed = 0;

        for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
        {
            auto* wave = devices.getWaveInDevice (i);
            devices.setWaveInputChannelEnabled (wave->getChannelIndex(), true);
            transport.getCurrentPlaybackContext()->syncInputsWithDevices();

            if (auto* instance = edit.getCurrentInstanceForInputDevice (wave))
            {
                instance->setTargetTrack (*tracks[3 + i], 0, true);
                instance->setRecordingEnabled (*tracks[3 + i], recording);
                armed += recording && wave->isStereo() ? 1 : 0;
            }
        }

        if (recording && armed != 2)
        {
            std::fprintf (stderr, "Recording: %d of the 2 stereo inputs could be armed\n", armed);
            return {};
        }

        transport.position = 0.0;
        edit.setRecordingPunchInOut (false);

        if (recording)
            transport.record (false, false);
        else
            transport.play (false);

        juce::AudioBuffer<float> in (4, blockSize), out (2, blockSize);

        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < blockSize; ++i)
                in.setSample (ch, i, 0.25f * std::sin ((float) (i * (ch + 1)) * 0.01f));

        // The first blocks prepare the synthesisers' voices and the writer's file; both sides
        // get the same warm-up, untimed, so that the longest block is one of steady running.
        for (int b = 0; b < warmUpBlocks; ++b)
            rig.device->processBlock (in, out);

        const int numBlocks = (int) (seconds * sampleRate / blockSize);
        std::vector<double> times;
        times.reserve ((size_t) numBlocks);

        // Blocks come at the device's pace, as they would live: the writer thread then has the
        // time between blocks that it would have, rather than competing with blocks run back to back.
        const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRate);
        auto due = std::chrono::steady_clock::now();

        for (int b = 0; b < numBlocks; ++b)
        {
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration);
            const auto start = juce::Time::getMillisecondCounterHiRes();
            rig.device->processBlock (in, out);
            times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
            std::this_thread::sleep_until (due);
        }

        const bool recorded = transport.isRecording();
        transport.stop (false, true);

        if (recording && (! recorded || tracks[3]->getClips().isEmpty() || tracks[4]->getClips().isEmpty()))
        {
            std::fprintf (stderr, "Recording: the takes did not become clips (recording %d, clips %d and %d)\n",
                          (int) recorded, tracks[3]->getClips().size(), tracks[4]->getClips().size());
            return {};
        }

        double total = 0.0;

        for (auto t : times)
            total += t;

        return { median (times), total / numBlocks, *std::max_element (times.begin(), times.end()) };
    }

    /** Blocks from injecting a note on (between two callbacks) to the block with its first audible
        sample, counting that block as 1; and the sample within it. */
    std::pair<int, int> injectedNoteLatency (const juce::File& soundFont)
    {
        LiveRig rig;
        auto& edit = *rig.edit;
        edit.ensureNumberOfAudioTracks (1);
        auto* track = addSoundfontSynth (edit, 0, soundFont);
        auto& devices = rig.engine.getDeviceManager();
        devices.createVirtualMidiDevice ("Virtual");
        auto* virtualInput = devices.findVirtualMidiDevice ("Virtual");

        if (track == nullptr || virtualInput == nullptr || rig.device == nullptr)
            return { -1, -1 };

        edit.getTransport().ensureContextAllocated();

        if (auto* instance = edit.getCurrentInstanceForInputDevice (virtualInput))
            instance->setTargetTrack (*track, 0, true);

        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        in.clear();

        for (int b = 0; b < 20; ++b)
            rig.device->processBlock (in, out);

        virtualInput->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 69, 1.0f));

        for (int b = 1; b <= 20; ++b)
        {
            rig.device->processBlock (in, out);

            for (int i = 0; i < blockSize; ++i)
                if (std::abs (out.getSample (0, i)) > 1.0e-4f)
                    return { b, i };
        }

        return { -1, -1 };
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    const auto figures = timeSongAgainstFluidSynth (argc, argv, 20.0, sampleRate, blockSize, timeLiveCallback);

    if (! figures)
        return 1;

    const auto& options = figures->options;

    // FluidSynth alone is timed over the whole song; per block it compares with one callback.
    const double numBlocks = (double) (int) (options.seconds * sampleRate / blockSize);
    const auto aloneMs = figures->fluidSynthAloneMs / numBlocks, liveMs = figures->measuredMs;
    const auto latency = injectedNoteLatency (options.soundFont);
    const double blockMs = blockSize / sampleRate * 1000.0;

    std::printf ("Live callback: dense song (36 tracks, 29 routed MIDI tracks, 2 synthesisers) at %.0f Hz, blocks of %d (%.2f ms), %.0f s, median of %d\n",
                 sampleRate, blockSize, blockMs, options.seconds, options.runs);
    std::printf ("  FluidSynth alone, both synthesisers' notes: %7.3f ms per block\n", aloneMs);
    std::printf ("  whole device callback with the song playing: %7.3f ms per block (%.0f%% of the block's time)\n",
                 liveMs, 100.0 * liveMs / blockMs);
    std::printf ("  ratio callback / FluidSynth alone: %.2f (goal: at most 1.3)\n", liveMs / aloneMs);
    std::printf ("  injected note on: first audible in callback %d after the injection, at sample %d (goal: the next callback)\n",
                 latency.first, latency.second);

    // Recording: playback alone is the baseline, timed in turn with playback while recording.
    const auto pattern = makeDensePattern (options.seconds);
    std::vector<BlockTimes> alone, recording;

    for (int run = 0; run < options.runs; ++run)
    {
        alone.push_back (timeSongCallback (options.soundFont, pattern, options.seconds, false));
        recording.push_back (timeSongCallback (options.soundFont, pattern, options.seconds, true));
    }

    const auto summarise = [] (const std::vector<BlockTimes>& runs)
    {
        std::vector<double> medians, means;
        double longest = 0.0;

        for (auto& r : runs)
        {
            medians.push_back (r.medianMs);
            means.push_back (r.meanMs);
            longest = std::max (longest, r.longestMs);
        }

        return BlockTimes { median (medians), median (means), longest };
    };

    const auto a = summarise (alone), r = summarise (recording);
    std::printf ("Recording two stereo inputs while the song plays, blocks at the device's pace, median of %d runs\n", options.runs);
    std::printf ("  song playing alone:           median %7.3f ms, mean %7.3f ms per block, longest block %7.3f ms\n", a.medianMs, a.meanMs, a.longestMs);
    std::printf ("  song playing while recording: median %7.3f ms, mean %7.3f ms per block, longest block %7.3f ms\n", r.medianMs, r.meanMs, r.longestMs);
    std::printf ("  ratio recording / alone: median %.3f, mean %.3f (goal: at most 1.10)\n", r.medianMs / a.medianMs, r.meanMs / a.meanMs);

    return liveMs > 0.0 && latency.first > 0 && a.medianMs > 0.0 && r.medianMs > 0.0 ? 0 : 1;
}
