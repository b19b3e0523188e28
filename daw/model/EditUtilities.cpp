/*
 * Collects an edit's tracks by walking the children of the edit's state and keeping those for
 * which the edit finds a track object. The typed lists filter that result with dynamic_cast,
 * keeping its order.
 */
#include "daw/model/EditUtilities.h"
#include "daw/model/Edit.h"
#include "daw/model/AudioTrack.h"

namespace daw
{

juce::Array<Track*> getAllTracks (const Edit& edit)
{
    juce::Array<Track*> result;

    for (auto child : edit.state)
        if (auto* t = edit.findTrackForState (child))
            result.add (t);

    return result;
}

namespace
{
    template <class TrackType>
    juce::Array<TrackType*> getTracksOfType (const Edit& edit)
    {
        juce::Array<TrackType*> result;

        // Tracks of other types are dropped, so each typed list is a subsequence of getAllTracks.
        for (auto* t : getAllTracks (edit))
            if (auto* typed = dynamic_cast<TrackType*> (t))
                result.add (typed);

        return result;
    }
}

juce::Array<AudioTrack*> getAudioTracks (const Edit& edit)    { return getTracksOfType<AudioTrack> (edit); }
juce::Array<ClipTrack*> getClipTracks (const Edit& edit)      { return getTracksOfType<ClipTrack> (edit); }

} // namespace daw
