// Resident memory of the engine playing long audio clips: the dense song at 48 kHz with four
// 10-minute stereo 44.1 kHz files (two FLAC, two WAV) on its four audio tracks, against the same
// engine playing the same song without them, in the same run. Playback jumps through the files so
// that every part of them is reached. Goal: the clips add at most 64 MB.
//
//   audio_clip_memory_bench [--minutes M] [--fluid FluidR3_GM.sf2] [--folder DIR]

#include "LiveRig.h"
#include "ResidentMemory.h"
#include "SongAudioClips.h"
#include "SongPatternClips.h"
#include "daw/playback/TransportControl.h"

#include <cstdio>
#include <unistd.h>

using namespace tembrel::bench;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double songSeconds = 30.0;

    /** Plays a stretch from each start (at up to four times real speed, so that reading ahead
        keeps up as it does on a device); the largest resident memory seen, in MB. */
    double playFrom (LiveRig& rig, const std::vector<double>& starts, double secondsEach)
    {
        auto& transport = rig.edit->getTransport();
        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        in.clear();
        double peak = residentMegabytes (getpid());
        const int blocksEach = (int) (secondsEach * sampleRate / blockSize);
        const double blockMs = blockSize / sampleRate * 1000.0;

        for (auto start : starts)
        {
            transport.setCurrentPosition (start);
            transport.play (false);
            const auto began = juce::Time::getMillisecondCounterHiRes();

            for (int b = 0; b < blocksEach; ++b)
            {
                rig.device->processBlock (in, out);

                const auto due = began + (b + 1) * blockMs / 4.0;

                while (juce::Time::getMillisecondCounterHiRes() < due)
                    juce::Thread::sleep (1);

                if (b % 64 == 0)
                    peak = std::max (peak, residentMegabytes (getpid()));
            }

            transport.stop (false, false);
        }

        return std::max (peak, residentMegabytes (getpid()));
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    double minutes = 10.0;
    juce::File soundFont ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tembrel_clip_bench");

    for (int i = 1; i + 1 < argc; ++i)
    {
        const juce::String arg (argv[i]), value (argv[i + 1]);
        if (arg == "--minutes")       minutes = std::max (0.1, value.getDoubleValue());
        else if (arg == "--fluid")    soundFont = juce::File (value);
        else if (arg == "--folder")   folder = juce::File (value);
    }

    const double fileSeconds = minutes * 60.0;
    const auto writeStart = juce::Time::getMillisecondCounterHiRes();
    const auto files = writeSongAudioFiles (folder, fileSeconds);

    if (files.size() != 4)
    {
        std::fprintf (stderr, "could not write the audio files in %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto writeSeconds = (juce::Time::getMillisecondCounterHiRes() - writeStart) / 1000.0;

    LiveRig rig (sampleRate, blockSize);

    if (rig.device == nullptr || ! buildDenseSong (*rig.edit, soundFont, makeDensePattern (songSeconds), songSeconds))
    {
        std::fprintf (stderr, "could not open the test device or build the song (SoundFont %s)\n", soundFont.getFullPathName().toRawUTF8());
        return 1;
    }

    // The same spread of starts for both sides; the song itself only lasts the first half minute.
    std::vector<double> starts;

    for (int i = 0; i < 6; ++i)
        starts.push_back (fileSeconds * i / 6.0);

    rig.edit->getTransport().ensureContextAllocated();
    const auto withoutClips = playFrom (rig, starts, 2.0);

    const auto insertStart = juce::Time::getMillisecondCounterHiRes();

    if (! addSongAudioClips (*rig.edit, files, fileSeconds))
    {
        std::fprintf (stderr, "the audio clips were refused\n");
        return 1;
    }

    rig.edit->getTransport().ensureContextAllocated (true);
    const auto prepareSeconds = (juce::Time::getMillisecondCounterHiRes() - insertStart) / 1000.0;
    const auto withClips = playFrom (rig, starts, 2.0);
    const auto underruns = liveStreamUnderruns (*rig.edit);

    const auto growth = withClips - withoutClips;
    const auto decodedWholeMb = 4.0 * fileSeconds * sampleRate * 2 * sizeof (float) / (1024.0 * 1024.0);

    std::printf ("Audio clip memory: dense song at %.0f Hz with four %.0f-minute stereo 44.1 kHz files (2 FLAC, 2 WAV) on its audio tracks\n",
                 sampleRate, minutes);
    std::printf ("  files written in %.1f s; clips inserted and made playable (proxies at the device rate) in %.1f s\n",
                 writeSeconds, prepareSeconds);
    std::printf ("  resident memory, song without clips: %8.1f MB (largest seen while playing)\n", withoutClips);
    std::printf ("  resident memory, song with clips:    %8.1f MB (largest seen while playing, %zu jumps)\n", withClips, starts.size());
    std::printf ("  growth: %.1f MB (goal: at most 64 MB; decoding the files whole would take %.0f MB)\n", growth, decodedWholeMb);
    std::printf ("  read-ahead misses (blocks of silence after jumps): %d\n", underruns);
    return growth <= 64.0 ? 0 : 2;
}
