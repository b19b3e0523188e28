// The live audio callback at 48 kHz in blocks of 512: the whole path from the device through the
// device manager's client list, the playback context and the render graph, with a dense song
// playing (36 tracks laid out as the song edit: two SoundFont synthesisers, four audio tracks with
// reverb, equaliser and compressor, 29 MIDI tracks routed to the synthesisers on their own
// channels, every routed track playing a dense pattern). The floor is FluidSynth alone rendering
// the same notes for both synthesisers, measured in the same run. Then the latency of a note
// injected through the virtual MIDI input, in blocks. Then the song with the synthesisers' reverb
// and chorus on (as they play) against it with both off. Then the song with audio clips on its four
// audio tracks, against it without them. Last, the cost of recording: the same song played while
// two stereo inputs record onto two of its audio tracks (the takes written into the edit's scratch
// folder), against it played alone, timed in turn with the blocks at the device's pace; with the
// median, the mean and the longest time the callback took for one block on each side.
//
//   live_callback_bench [--runs N] [--seconds S] [--fluid FluidR3_GM.sf2]

#include "LiveRig.h"
#include "SideBySide.h"
#include "SongAgainstFluidSynth.h"
#include "daw/daw.h"
#include "daw/devices/DeviceManager.h"
#include "daw/devices/WaveInputDevice.h"
#include "support/TestAudioDeviceType.h"
#include "SongAudioClips.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/InputDeviceInstance.h"
#include "daw/playback/TransportControl.h"
#include "engine/synth/SoundfontSynth.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>

using namespace tembrel::bench;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** Mean milliseconds per callback with the song playing (and the audio files as clips on its
        audio tracks, when given); negative on failure. Paced: at most `speed` times real time, as
        a device would call, so that wave clips are read ahead in time; only callbacks are timed. */
    double timeSongCallbacks (const juce::File& soundFont, const std::vector<TimedMessage>& pattern, double seconds,
                              const juce::Array<juce::File>& clipFiles, double speed, int* underruns = nullptr,
                              bool audioTrackEffects = true, bool synthEffects = true)
    {
        LiveRig rig (sampleRate, blockSize);
        auto& edit = *rig.edit;

        if (rig.device == nullptr || ! buildDenseSong (edit, soundFont, pattern, seconds)
            || ! addSongAudioClips (edit, clipFiles, seconds))
            return -1.0;

        for (auto* track : daw::getAudioTracks (edit))
            if (auto* synth = track->pluginList.findLastOfType<daw::SoundfontSynth>())
                synth->setReverbAndChorus (synthEffects);

        // Without them, what remains between the two sides is the clips' own reading and mixing.
        if (! audioTrackEffects)
            for (int i = 0; i < 4; ++i)
                for (auto* plugin : daw::getAudioTracks (edit)[3 + i]->pluginList.getPlugins())
                    if (plugin->getPluginType() != "volume" && plugin->getPluginType() != "level")
                        plugin->setEnabled (false);

        auto& transport = edit.getTransport();
        transport.position = 0.0;
        transport.play (false);

        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        in.clear();
        const int numBlocks = (int) (seconds * sampleRate / blockSize);
        const double blockMs = blockSize / sampleRate * 1000.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        double callbackMs = 0.0;

        float peak = 0.0f;

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            rig.device->processBlock (in, out);
            callbackMs += juce::Time::getMillisecondCounterHiRes() - before;
            peak = std::max (peak, out.getMagnitude (0, 0, blockSize));

            if (speed > 0)
                while (juce::Time::getMillisecondCounterHiRes() < start + (b + 1) * blockMs / speed)
                    juce::Thread::sleep (1);
        }

        if (underruns != nullptr)
            *underruns = liveStreamUnderruns (edit);

        transport.stop (false, true);

        // A silent song would make a meaningless figure.
        return peak > 0.01f ? callbackMs / numBlocks : -1.0;
    }

    double timeLiveCallback (const juce::File& soundFont, const std::vector<TimedMessage>& pattern, double seconds)
    {
        return timeSongCallbacks (soundFont, pattern, seconds, {}, 0.0);
    }

    /** Median, mean and longest milliseconds of one callback with the song playing. The median
        is the callback's own cost; the mean and the longest also carry the times the thread was
        not running (the machine may be shared). */
    struct BlockTimes
    {
        double medianMs = -1.0, meanMs = -1.0, longestMs = -1.0;
    };

    /** Plays the dense song through the device callback of a device with four inputs, and with
        `recording` records them as two stereo takes onto two of the song's audio tracks meanwhile.
        Blocks come at the device's pace, as they would live: the take writer then has the time
        between blocks that it would have, rather than competing with blocks run back to back. */
    BlockTimes timeRecordingCallbacks (const juce::File& soundFont, const std::vector<TimedMessage>& pattern,
                                       double seconds, bool recording)
    {
        constexpr int numInputs = 4, warmUpBlocks = 20;
        LiveRig rig (sampleRate, blockSize, numInputs);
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

        // Both sides route the inputs to the tracks, so that only the writing of takes differs.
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

        juce::AudioBuffer<float> in (numInputs, blockSize), out (2, blockSize);

        for (int ch = 0; ch < numInputs; ++ch)
            for (int i = 0; i < blockSize; ++i)
                in.setSample (ch, i, 0.25f * std::sin ((float) (i * (ch + 1)) * 0.01f));

        // The first blocks prepare the synthesisers' voices and the takes' files; both sides get
        // the same warm-up, untimed, so that the longest block is one of steady running.
        for (int b = 0; b < warmUpBlocks; ++b)
            rig.device->processBlock (in, out);

        const int numBlocks = (int) (seconds * sampleRate / blockSize);
        std::vector<double> times;
        times.reserve ((size_t) numBlocks);
        const auto blockDuration = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (blockSize / sampleRate));
        auto due = std::chrono::steady_clock::now();

        for (int b = 0; b < numBlocks; ++b)
        {
            due += blockDuration;
            const auto before = juce::Time::getMillisecondCounterHiRes();
            rig.device->processBlock (in, out);
            times.push_back (juce::Time::getMillisecondCounterHiRes() - before);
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

        return { median (times), std::accumulate (times.begin(), times.end(), 0.0) / numBlocks,
                 *std::max_element (times.begin(), times.end()) };
    }

    /** Over several runs of one side: the medians of the runs' medians and means, and the longest
        block of all. */
    BlockTimes summariseRuns (const std::vector<BlockTimes>& runs)
    {
        std::vector<double> medians, means;
        double longest = 0.0;

        for (auto& run : runs)
        {
            if (run.medianMs < 0.0)
                return {};

            medians.push_back (run.medianMs);
            means.push_back (run.meanMs);
            longest = std::max (longest, run.longestMs);
        }

        return { median (medians), median (means), longest };
    }

    /** Blocks from injecting a note on (between two callbacks) to the block with its first audible
        sample, counting that block as 1; and the sample within it. */
    std::pair<int, int> injectedNoteLatency (const juce::File& soundFont)
    {
        LiveRig rig (sampleRate, blockSize);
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

    // The synthesisers' reverb and chorus (on, as FluidSynth has them by default) against the
    // same song with both switched off.
    const auto pattern = makeDensePattern (options.seconds);
    const auto effectMedians = mediansTakenInTurn (options.runs,
        [&] { return timeSongCallbacks (options.soundFont, pattern, options.seconds, {}, 0.0, nullptr, true, false); },
        [&] { return timeSongCallbacks (options.soundFont, pattern, options.seconds, {}, 0.0, nullptr, true, true); });

    std::printf ("  the synthesisers' reverb and chorus: callback with them off %7.3f ms, on %7.3f ms, ratio %.3f (goal: at most 1.15)\n",
                 effectMedians.first, effectMedians.second, effectMedians.second / effectMedians.first);

    // The same song with a long stereo 44.1 kHz file (two FLAC, two WAV) playing on each of its
    // four audio tracks, against the song alone; both paced at four times real time.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tembrel_clip_bench");
    const auto files = writeSongAudioFiles (folder, options.seconds + 1.0);
    int underruns = 0;
    const auto clipMedians = mediansTakenInTurn (options.runs,
        [&] { return timeSongCallbacks (options.soundFont, pattern, options.seconds, {}, 4.0); },
        [&] { return timeSongCallbacks (options.soundFont, pattern, options.seconds, files, 4.0, &underruns); });

    int underrunsWithoutEffects = 0;
    const auto plainMedians = mediansTakenInTurn (options.runs,
        [&] { return timeSongCallbacks (options.soundFont, pattern, options.seconds, {}, 4.0, nullptr, false); },
        [&] { return timeSongCallbacks (options.soundFont, pattern, options.seconds, files, 4.0, &underrunsWithoutEffects, false); });

    std::printf ("  with four audio clips (2 FLAC, 2 WAV, 44.1 kHz stereo) on the audio tracks, paced at 4x real time:\n");
    std::printf ("    callback without clips: %7.3f ms, with clips: %7.3f ms, ratio %.3f (goal: at most 1.15); read-ahead misses: %d\n",
                 clipMedians.first, clipMedians.second, clipMedians.second / clipMedians.first, underruns);
    std::printf ("    the same with the audio tracks' reverb, equaliser and compressor bypassed (they idle on silence without clips):\n");
    std::printf ("    callback without clips: %7.3f ms, with clips: %7.3f ms, ratio %.3f; read-ahead misses: %d\n",
                 plainMedians.first, plainMedians.second, plainMedians.second / plainMedians.first, underrunsWithoutEffects);

    // Recording: playback alone is the baseline, timed in turn with playback while recording.
    const auto recordingRuns = figuresTakenInTurn (options.runs,
        [&] { return timeRecordingCallbacks (options.soundFont, pattern, options.seconds, false); },
        [&] { return timeRecordingCallbacks (options.soundFont, pattern, options.seconds, true); });
    const auto alone = summariseRuns (recordingRuns.first), recording = summariseRuns (recordingRuns.second);

    std::printf ("  recording two stereo inputs onto two audio tracks while the song plays, blocks at the device's pace:\n");
    std::printf ("    song playing alone:           median %7.3f ms, mean %7.3f ms per block, longest block %7.3f ms\n",
                 alone.medianMs, alone.meanMs, alone.longestMs);
    std::printf ("    song playing while recording: median %7.3f ms, mean %7.3f ms per block, longest block %7.3f ms\n",
                 recording.medianMs, recording.meanMs, recording.longestMs);
    std::printf ("    ratio recording / alone: median %.3f, mean %.3f (goal: at most 1.10)\n",
                 recording.medianMs / alone.medianMs, recording.meanMs / alone.meanMs);

    return liveMs > 0.0 && latency.first > 0 && effectMedians.second > 0.0 && files.size() == 4 && clipMedians.second > 0.0
           && alone.medianMs > 0.0 && recording.medianMs > 0.0 ? 0 : 1;
}
