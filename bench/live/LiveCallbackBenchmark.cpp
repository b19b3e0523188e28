// The live audio callback at 48 kHz in blocks of 512: the whole path from the device through the
// device manager's client list, the playback context and the render graph, with a dense song
// playing (36 tracks laid out as the song edit: two SoundFont synthesisers, four audio tracks with
// reverb, equaliser and compressor, 29 MIDI tracks routed to the synthesisers on their own
// channels, every routed track playing a dense pattern). The floor is FluidSynth alone rendering
// the same notes for both synthesisers, measured in the same run. Then the latency of a note
// injected through the virtual MIDI input, in blocks.
//
//   live_callback_bench [--runs N] [--seconds S] [--fluid FluidR3_GM.sf2]

#include "LiveRig.h"
#include "SideBySide.h"
#include "SongAgainstFluidSynth.h"
#include "daw/daw.h"
#include "daw/devices/DeviceManager.h"
#include "support/TestAudioDeviceType.h"
#include "SongAudioClips.h"
#include "daw/playback/InputDeviceInstance.h"
#include "daw/playback/TransportControl.h"

#include <algorithm>
#include <cstdio>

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
                              bool audioTrackEffects = true)
    {
        LiveRig rig (sampleRate, blockSize);
        auto& edit = *rig.edit;

        if (rig.device == nullptr || ! buildDenseSong (edit, soundFont, pattern, seconds)
            || ! addSongAudioClips (edit, clipFiles, seconds))
            return -1.0;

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

    // The same song with a long stereo 44.1 kHz file (two FLAC, two WAV) playing on each of its
    // four audio tracks, against the song alone; both paced at four times real time.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tembrel_clip_bench");
    const auto files = writeSongAudioFiles (folder, options.seconds + 1.0);
    const auto pattern = makeDensePattern (options.seconds);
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

    return liveMs > 0.0 && latency.first > 0 && files.size() == 4 && clipMedians.second > 0.0 ? 0 : 1;
}
