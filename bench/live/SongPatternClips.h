#pragma once

#include "DensePattern.h"
#include "daw/daw.h"

#include <optional>
#include <vector>

namespace tembrel::bench
{

/** The song edit's routed MIDI tracks: how many, and the first one's index among the audio tracks. */
constexpr int numRoutedTracks = 29;
constexpr int firstRoutedTrack = 7;

/** Which synthesiser (0 or 1) and channel a routed track plays on. */
struct Route { int synth, channel; };

/** Channels as the song's routing hands them out: the drums on 10, the others 1..16 without 10,
    fifteen parts per synthesiser. */
std::vector<Route> makeRoutes();

/** The messages of the pattern on the given channels (1..16). */
std::vector<TimedMessage> onChannels (const std::vector<TimedMessage>& pattern, const std::vector<int>& channels);

/** The pattern's messages of one channel as a MIDI clip on the track (120 bpm: 2 beats a second). */
void addPatternClip (daw::AudioTrack&, const std::vector<TimedMessage>& pattern, int channel, double seconds);

/** A SoundFont synthesiser (the file loaded, gain 3) at the front of the track's plugins; null when
    the file cannot be loaded or the engine lacks the synthesiser type. */
daw::AudioTrack* addSoundfontSynth (daw::Edit&, int audioTrackIndex, const juce::File& soundFont);

/** Lays the edit out as the song: 36 audio tracks, synthesisers on tracks 1 and 2, reverb,
    equaliser and compressor on tracks 3 to 6, and the 29 routed tracks each playing its channel of
    the pattern into its synthesiser. False when a synthesiser could not be made. */
bool buildDenseSong (daw::Edit&, const juce::File& soundFont, const std::vector<TimedMessage>& pattern, double seconds);

/** Both synthesisers' notes rendered by FluidSynth alone, one after the other: the floor for
    anything that plays the song. Milliseconds, negative when the SoundFont cannot be loaded. */
double timeFluidSynthAloneForSong (const juce::File& soundFont, const std::vector<TimedMessage>& pattern,
                                   double seconds, double sampleRate, int blockSize);

/** The command line of the song benchmarks: --fluid SoundFont, --runs N, --seconds S. */
struct SongBenchOptions
{
    juce::File soundFont { "/usr/share/sounds/sf2/FluidR3_GM.sf2" };
    int runs = 3;
    double seconds = 30.0;
};

/** Nothing (after saying why on stderr) when the SoundFont is missing. */
std::optional<SongBenchOptions> parseSongBenchOptions (int argc, char** argv, double defaultSeconds);

} // namespace tembrel::bench
