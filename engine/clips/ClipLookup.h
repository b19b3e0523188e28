#pragma once

#include "daw/daw.h"

// Finding and removing the clips of a track. Message thread only.

/** Removes every clip of the track, from the last to the first. */
void clearTrackClips (daw::AudioTrack& track);

/** clearTrackClips on every audio track of the edit, in list order. */
void clearAllTrackClips (daw::Edit& edit);

/** The MIDI clip whose range [start, end) holds the edit time; where clips overlap the one later
    in the track's list wins. Null when none does. */
daw::MidiClip* findMidiClipAt (daw::AudioTrack& track, double time);

/** As findMidiClipAt, for wave clips. */
daw::WaveAudioClip* findWaveClipAt (daw::AudioTrack& track, double time);
