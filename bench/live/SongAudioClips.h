#pragma once

#include "daw/daw.h"

namespace tembrel::bench
{

/** Four stereo 44.1 kHz files of the given length for the song's four audio tracks: two FLAC and
    two 16-bit WAV, tones over quiet noise (so that FLAC cannot squeeze them to nothing). Written
    piece by piece; the files are made once per folder and length. */
juce::Array<juce::File> writeSongAudioFiles (const juce::File& folder, double seconds);

/** One clip of each file, from time 0, on the song's audio tracks (3 to 6); false when one is refused. */
bool addSongAudioClips (daw::Edit&, const juce::Array<juce::File>&, double seconds);

/** Read-ahead misses of the edit's live graph so far (blocks where a clip had to play silence). */
int liveStreamUnderruns (daw::Edit&);

} // namespace tembrel::bench
