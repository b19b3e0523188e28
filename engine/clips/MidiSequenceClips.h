#pragma once

#include "daw/daw.h"

#include <string>

// Putting MIDI material on a track as a MIDI clip. Message thread only.

/** Whether a clip starting at this edit time can be inserted at all (the edit ends at 48 hours). */
bool canInsertClipAt (double editStart);

/** Inserts the sequence as a new MIDI clip starting at edit time `start` and lasting to the
    sequence's last event. The sequence's times are seconds from the clip's start; they are moved
    in place to edit time. With deleteExistingClips the clips in the clip's range are removed or
    cut back first. Returns the clip, or null (changing nothing) when the edit refuses it; the
    caller sets the clip's channel. */
daw::MidiClip::Ptr insertMidiSequenceClip (daw::AudioTrack& track, juce::MidiMessageSequence& sequence,
                                           const std::string& name, double start, bool deleteExistingClips);

/** A track of a Standard MIDI File as a sequence whose times are seconds, reading each tick as a
    millisecond. */
juce::MidiMessageSequence fileTrackInSeconds (const juce::MidiFile& file, int trackIndex);
