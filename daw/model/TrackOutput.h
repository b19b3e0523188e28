#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

class AudioTrack;

/** Where an audio track's output goes: the default output, or another audio track ("track N",
    N counting audio tracks from 1, so routing follows track numbers). Kept in the track's
    "OUTPUTDEVICES" > "DEVICE" child. */
class TrackOutput
{
public:
    explicit TrackOutput (AudioTrack& owner);

    static constexpr const char* defaultAudioOutputName = "(default audio output)";
    static constexpr const char* defaultMidiOutputName  = "(default MIDI output)";

    /** Routes into the track, or back to the default output for null. A destination that would
        feed back into this track is ignored. */
    void setOutputToTrack (AudioTrack*);
    void setOutputToDefaultDevice();

    /** The other track this one feeds, or null. */
    AudioTrack* getDestinationTrack() const;
    bool outputsToDestTrack (const AudioTrack&) const;

    /** Whether this track's output reaches the track, directly or through others. */
    bool feedsInto (const AudioTrack&) const;

    /** Routing never loops (feedback destinations are refused), but a hand-edited tree might:
        walks along the destinations stop after this many steps. */
    static constexpr int maxRoutingDepth = 400;

    /** The stored name; the default output's name when none is stored. */
    juce::String getOutputName() const;

    AudioTrack& owner;

private:
    juce::ValueTree getDeviceState (bool createIfMissing) const;
};

} // namespace daw
