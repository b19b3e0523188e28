// Bounce speed of a dense song: 36 tracks laid out as the song edit (a click track, two
// SoundFont synthesisers, four audio tracks with reverb, equaliser and compressor, 29 MIDI tracks
// routed to the synthesisers on their own channels), every routed track playing a dense pattern,
// rendered to a 24-bit WAV. The floor is FluidSynth alone rendering the same notes for both
// synthesisers, measured in the same run.
//
//   bounce_bench [--runs N] [--seconds S] [--fluid FluidR3_GM.sf2]

#include "DensePattern.h"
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
    constexpr int numRoutedTracks = 29;
    constexpr int firstRoutedTrack = 7;

    struct Route { int synth, channel; };

    /** Channels as the song's routing hands them out: the drums on 10, the others 1..16 without 10,
        fifteen parts per synthesiser. */
    std::vector<Route> makeRoutes()
    {
        std::vector<Route> routes { { 0, 10 } };
        int synth = 0, channel = 1;

        while ((int) routes.size() < numRoutedTracks)
        {
            routes.push_back ({ synth, channel });

            if (++channel == 10)
                channel = 11;
            else if (channel > 16)
            {
                channel = 1;
                ++synth;
            }
        }

        return routes;
    }

    std::vector<TimedMessage> onChannels (const std::vector<TimedMessage>& pattern, const std::vector<int>& channels)
    {
        std::vector<TimedMessage> result;

        for (auto& m : pattern)
            if (std::find (channels.begin(), channels.end(), (m.bytes[0] & 0x0f) + 1) != channels.end())
                result.push_back (m);

        return result;
    }

    /** The pattern's messages of one channel as a MIDI clip on the track (120 bpm: 2 beats a second). */
    void addPatternClip (daw::AudioTrack& track, const std::vector<TimedMessage>& pattern, int channel, double seconds)
    {
        auto clip = track.insertClipWithState ({}, "pattern", daw::TrackItem::Type::midi,
                                               { daw::TimeRange::between (0.0, seconds), 0.0 }, false, false);
        auto& list = dynamic_cast<daw::MidiClip&> (*clip).getSequence();
        list.setMidiChannel (channel);
        std::map<int, double> started;

        for (auto& m : onChannels (pattern, { channel }))
        {
            const int type = m.bytes[0] & 0xf0;

            if (type == 0xc0)
                list.addControllerEvent (daw::BeatPosition::fromBeats (m.time * 2.0), daw::MidiList::controlProgramChange, m.bytes[1] * 128);
            else if (type == 0x90)
                started[m.bytes[1]] = m.time;
            else if (type == 0x80 && started.count (m.bytes[1]) > 0)
                list.addNote (m.bytes[1], daw::BeatPosition::fromBeats (started[m.bytes[1]] * 2.0),
                              daw::BeatDuration::fromBeats ((m.time - started[m.bytes[1]]) * 2.0), 100);
        }
    }

    double timeBounce (const juce::File& soundFont, const std::vector<TimedMessage>& pattern, double seconds)
    {
        daw::Engine engine ("BounceBench");
        engine.getPluginManager().createBuiltInType<daw::SoundfontSynth>();

        const auto id = daw::ProjectItemID::createNewID (0);
        daw::Edit edit ({ engine, daw::loadEditFromFile (engine, {}, id), id });
        edit.ensureNumberOfAudioTracks (36);
        auto tracks = daw::getAudioTracks (edit);

        for (int s = 0; s < 2; ++s)
        {
            auto plugin = edit.getPluginCache().createNewPlugin (daw::SoundfontSynth::xmlTypeName, {});
            auto* synth = dynamic_cast<daw::SoundfontSynth*> (plugin.get());
            if (synth == nullptr || ! synth->loadSoundfont (soundFont))
                return -1.0;
            synth->setGain (3.0f);
            tracks[1 + s]->pluginList.insertPlugin (plugin, 0, nullptr);
        }

        for (int a = 0; a < 4; ++a)
            for (auto* type : { "reverb", "4bandEq", "compressor" })
                if (auto p = edit.getPluginCache().createNewPlugin (type, {}))
                    tracks[3 + a]->pluginList.insertPlugin (p, 0, nullptr);

        const auto routes = makeRoutes();

        for (int i = 0; i < numRoutedTracks; ++i)
        {
            auto& track = *tracks[firstRoutedTrack + i];
            track.getOutput().setOutputToTrack (tracks[1 + routes[(size_t) i].synth]);
            addPatternClip (track, pattern, routes[(size_t) i].channel, seconds);
        }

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

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    juce::File soundFont { "/usr/share/sounds/sf2/FluidR3_GM.sf2" };
    int runs = 3;
    double seconds = 30.0;

    for (int i = 1; i + 1 < argc; ++i)
    {
        const juce::String arg (argv[i]), value (argv[i + 1]);
        if (arg == "--fluid")          soundFont = juce::File (value);
        else if (arg == "--runs")      runs = std::max (1, value.getIntValue());
        else if (arg == "--seconds")   seconds = std::max (1.0, value.getDoubleValue());
    }

    if (! soundFont.existsAsFile())
    {
        std::fprintf (stderr, "SoundFont not found: %s\n", soundFont.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto pattern = makeDensePattern (seconds);
    const auto routes = makeRoutes();
    std::vector<int> synthChannels[2];
    for (auto& r : routes)
        synthChannels[r.synth].push_back (r.channel);

    std::vector<double> alone, bounce;

    for (int i = 0; i < runs; ++i)
    {
        alone.push_back (timeFluidSynthRender (soundFont, onChannels (pattern, synthChannels[0]), seconds, sampleRate, blockSize)
                         + timeFluidSynthRender (soundFont, onChannels (pattern, synthChannels[1]), seconds, sampleRate, blockSize));
        bounce.push_back (timeBounce (soundFont, pattern, seconds));
    }

    const auto aloneMs = median (alone), bounceMs = median (bounce);
    std::printf ("Bounce: %.0f s of a dense song (36 tracks, 29 routed MIDI tracks, 2 synthesisers) at %.0f Hz, blocks of %d, median of %d\n",
                 seconds, sampleRate, blockSize, runs);
    std::printf ("  FluidSynth alone, both synthesisers' notes: %8.1f ms\n", aloneMs);
    std::printf ("  whole bounce to a 24-bit WAV:               %8.1f ms\n", bounceMs);
    std::printf ("  ratio bounce / FluidSynth alone: %.2f (goal: at most 1.3)\n", bounceMs / aloneMs);
    return bounceMs > 0.0 ? 0 : 1;
}
