// Bounce speed of a dense song: 36 tracks laid out as the song edit (a click track, two
// SoundFont synthesisers, four audio tracks with reverb, equaliser and compressor, 29 MIDI tracks
// routed to the synthesisers on their own channels), every routed track playing a dense pattern,
// rendered to a 24-bit WAV. The floor is FluidSynth alone rendering the same notes for both
// synthesisers, measured in the same run.
//
//   bounce_bench [--runs N] [--seconds S] [--fluid FluidR3_GM.sf2]

#include "SongAgainstFluidSynth.h"
#include "daw/daw.h"
#include "daw/render/Renderer.h"
#include "engine/synth/SoundfontSynth.h"

#include <algorithm>
#include <cstdio>

using namespace tembrel::bench;

namespace
{
    constexpr double sampleRate = 44100.0;    // the renderer's rate when no device is open
    constexpr int blockSize = 512;

    double timeBounce (const juce::File& soundFont, const std::vector<TimedMessage>& pattern, double seconds)
    {
        daw::Engine engine ("BounceBench");
        engine.getPluginManager().createBuiltInType<daw::SoundfontSynth>();

        const auto id = daw::ProjectItemID::createNewID (0);
        daw::Edit edit ({ engine, daw::loadEditFromFile (engine, {}, id), id });
        if (! buildDenseSong (edit, soundFont, pattern, seconds))
            return -1.0;

        juce::BigInteger bits;
        auto all = daw::getAllTracks (edit);
        for (int i = 0; i < all.size(); ++i)
            bits.setBit (i, all[i]->isAudioTrack());

        const auto file = juce::File::createTempFile ("bounce.wav");
        const auto start = juce::Time::getMillisecondCounterHiRes();
        daw::Renderer::renderToFile ("Bounce", file, edit, daw::TimeRange::between (0.0, seconds), bits, true, {}, false);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        const bool ok = file.getSize() > 1000;
        file.deleteFile();
        return ok ? elapsed : -1.0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    const auto figures = timeSongAgainstFluidSynth (argc, argv, 30.0, sampleRate, blockSize, timeBounce);

    if (! figures)
        return 1;

    const auto aloneMs = figures->fluidSynthAloneMs, bounceMs = figures->measuredMs;
    std::printf ("Bounce: %.0f s of a dense song (36 tracks, 29 routed MIDI tracks, 2 synthesisers) at %.0f Hz, blocks of %d, median of %d\n",
                 figures->options.seconds, sampleRate, blockSize, figures->options.runs);
    std::printf ("  FluidSynth alone, both synthesisers' notes: %8.1f ms\n", aloneMs);
    std::printf ("  whole bounce to a 24-bit WAV:               %8.1f ms\n", bounceMs);
    std::printf ("  ratio bounce / FluidSynth alone: %.2f (goal: at most 1.3)\n", bounceMs / aloneMs);
    return bounceMs > 0.0 ? 0 : 1;
}
