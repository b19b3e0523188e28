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

juce::Array<AudioTrack*> getAudioTracks (const Edit& edit)
{
    juce::Array<AudioTrack*> result;

    for (auto* t : getAllTracks (edit))
        if (auto* at = dynamic_cast<AudioTrack*> (t))
            result.add (at);

    return result;
}

juce::Array<ClipTrack*> getClipTracks (const Edit& edit)
{
    juce::Array<ClipTrack*> result;

    for (auto* t : getAllTracks (edit))
        if (auto* ct = dynamic_cast<ClipTrack*> (t))
            result.add (ct);

    return result;
}

} // namespace daw
