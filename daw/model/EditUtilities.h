#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

class Edit;
class Track;
class AudioTrack;
class ClipTrack;

/** Every track of the edit, depth first in list order: a new edit gives arranger, tempo, marker,
    chord and master tracks, then the audio tracks. */
juce::Array<Track*> getAllTracks (const Edit&);

/** The audio tracks in list order. */
juce::Array<AudioTrack*> getAudioTracks (const Edit&);

juce::Array<ClipTrack*> getClipTracks (const Edit&);

} // namespace daw
