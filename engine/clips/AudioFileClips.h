#pragma once

#include "daw/daw.h"

// Putting an audio file on a track as a wave clip. Message thread only.

/** Inserts the whole file as a wave clip over [start, start + the file's length), named after the
    file without its extension; clips of the track in that range are removed or cut back. A file
    that cannot be read as audio, or holds no samples, is logged ("Not a valid audio file: " and the
    file's name) and changes nothing. Returns the clip, or null when none was inserted. */
daw::WaveAudioClip::Ptr insertAudioFileClip (daw::AudioTrack& track, const juce::File& file, double start);

/** As insertAudioFileClip, over [start, start + length) playing the file from `offset` seconds. */
daw::WaveAudioClip::Ptr insertAudioFileRegion (daw::AudioTrack& track, const juce::File& file,
                                               double start, double length, double offset);
