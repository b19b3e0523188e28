/*
 * Lays out the dense benchmark song in an edit and parses the song benchmarks' command line.
 * makeRoutes fixes which synthesiser and channel each routed MIDI track plays on. buildDenseSong
 * uses it to send each track's one-channel slice of the shared pattern into SoundFont synthesisers
 * on audio tracks 1 and 2. timeFluidSynthAloneForSong splits the pattern by the same routes, so
 * the bare FluidSynth render plays the same notes as the edit.
 */
#include "SongPatternClips.h"
#include "engine/synth/SoundfontSynth.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace tembrel::bench
{

std::vector<Route> makeRoutes()
{
    // The drum route comes first. The loop then deals out synth 0 channels 1..9 and 11..16, then
    // synth 1 from channel 1, stopping at 29 routes: synth 0 ends with 16 channels, synth 1 with
    // 13 (1..9, 11..13).
    std::vector<Route> routes { { 0, 10 } };
    int synth = 0, channel = 1;

    while ((int) routes.size() < numRoutedTracks)
    {
        routes.push_back ({ synth, channel });

        // Channel 10 is skipped on both synthesisers.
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

void addPatternClip (daw::AudioTrack& track, const std::vector<TimedMessage>& pattern, int channel, double seconds)
{
    auto clip = track.insertClipWithState ({}, "pattern", daw::TrackItem::Type::midi,
                                           { daw::TimeRange::between (0.0, seconds), 0.0 }, false, false);
    auto& list = dynamic_cast<daw::MidiClip&> (*clip).getSequence();
    list.setMidiChannel (channel);
    // Maps each note number to the time of its latest note-on. A note-off with no earlier note-on
    // adds nothing, and a repeated note-on moves the start.
    std::map<int, double> started;

    for (auto& m : onChannels (pattern, { channel }))
    {
        const int type = m.bytes[0] & 0xf0;

        // Times are in seconds and become beats at 2 a second, so a message at 1.5 s lands on beat
        // 3.
        if (type == 0xc0)
            list.addControllerEvent (daw::BeatPosition::fromBeats (m.time * 2.0), daw::MidiList::controlProgramChange, m.bytes[1] * 128);
        else if (type == 0x90)
            started[m.bytes[1]] = m.time;
        else if (type == 0x80 && started.count (m.bytes[1]) > 0)
            list.addNote (m.bytes[1], daw::BeatPosition::fromBeats (started[m.bytes[1]] * 2.0),
                          daw::BeatDuration::fromBeats ((m.time - started[m.bytes[1]]) * 2.0), 100);
    }
}

daw::AudioTrack* addSoundfontSynth (daw::Edit& edit, int audioTrackIndex, const juce::File& soundFont)
{
    auto* track = daw::getAudioTracks (edit)[audioTrackIndex];
    auto plugin = edit.getPluginCache().createNewPlugin (daw::SoundfontSynth::xmlTypeName, {});
    auto* synth = dynamic_cast<daw::SoundfontSynth*> (plugin.get());

    // Any failure returns null before the plugin is inserted, leaving the track unchanged.
    if (track == nullptr || synth == nullptr || ! synth->loadSoundfont (soundFont))
        return nullptr;

    synth->setGain (3.0f);
    track->pluginList.insertPlugin (plugin, 0, nullptr);
    return track;
}

bool buildDenseSong (daw::Edit& edit, const juce::File& soundFont, const std::vector<TimedMessage>& pattern, double seconds)
{
    // Track 0 is left alone, 1 and 2 hold the synthesisers, 3 to 6 hold the effects, and 7 to 35
    // are the 29 routed tracks.
    edit.ensureNumberOfAudioTracks (36);
    auto tracks = daw::getAudioTracks (edit);

    for (int s = 0; s < 2; ++s)
        if (addSoundfontSynth (edit, 1 + s, soundFont) == nullptr)
            return false;

    for (int a = 0; a < 4; ++a)
        for (auto* type : { "reverb", "4bandEq", "compressor" })
            if (auto p = edit.getPluginCache().createNewPlugin (type, {}))
                tracks[3 + a]->pluginList.insertPlugin (p, 0, nullptr);

    const auto routes = makeRoutes();

    for (int i = 0; i < numRoutedTracks; ++i)
    {
        auto& track = *tracks[firstRoutedTrack + i];
        // Each routed track's output goes to track 1 or 2, chosen by its route's synth index.
        track.getOutput().setOutputToTrack (tracks[1 + routes[(size_t) i].synth]);
        addPatternClip (track, pattern, routes[(size_t) i].channel, seconds);
    }

    return true;
}

double timeFluidSynthAloneForSong (const juce::File& soundFont, const std::vector<TimedMessage>& pattern,
                                   double seconds, double sampleRate, int blockSize)
{
    // One channel list per synthesiser; the two renders run one after the other and their times
    // are summed.
    std::vector<int> synthChannels[2];

    for (auto& r : makeRoutes())
        synthChannels[r.synth].push_back (r.channel);

    return timeFluidSynthRender (soundFont, onChannels (pattern, synthChannels[0]), seconds, sampleRate, blockSize)
         + timeFluidSynthRender (soundFont, onChannels (pattern, synthChannels[1]), seconds, sampleRate, blockSize);
}

std::optional<SongBenchOptions> parseSongBenchOptions (int argc, char** argv, double defaultSeconds)
{
    SongBenchOptions options;
    options.seconds = defaultSeconds;

    // Each argument is read as a possible flag with the next one as its value. A flag in last
    // place, or any unknown flag, is ignored.
    for (int i = 1; i + 1 < argc; ++i)
    {
        const juce::String arg (argv[i]), value (argv[i + 1]);
        if (arg == "--fluid")          options.soundFont = juce::File (value);
        else if (arg == "--runs")      options.runs = std::max (1, value.getIntValue());
        else if (arg == "--seconds")   options.seconds = std::max (1.0, value.getDoubleValue());
    }

    if (! options.soundFont.existsAsFile())
    {
        std::fprintf (stderr, "SoundFont not found: %s\n", options.soundFont.getFullPathName().toRawUTF8());
        return std::nullopt;
    }

    return options;
}

} // namespace tembrel::bench
