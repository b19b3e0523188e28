/*
 * Removes clips from audio tracks and finds the MIDI or wave clip covering an edit time, both by
 * walking a track's clip list from its last index down to index 0.
 */
#include "engine/clips/ClipLookup.h"

#include "daw/daw.h"

void clearTrackClips (daw::AudioTrack& track)
{
    auto clips = track.getClips();

    for (int i = clips.size(); --i >= 0;)
        clips.getUnchecked (i)->removeFromParentTrack();
}

void clearAllTrackClips (daw::Edit& edit)
{
    for (auto* track : daw::getAudioTracks (edit))
        clearTrackClips (*track);
}

namespace
{
    template <typename ClipType>
    ClipType* findClipAt (daw::AudioTrack& track, double time)
    {
        auto clips = track.getClips();

        for (int i = clips.size(); --i >= 0;)
        {
            if (auto* clip = dynamic_cast<ClipType*> (clips.getUnchecked (i)))
            {
                auto range = clip->getPosition().time;

                // Half-open test in seconds: a clip over 2–4 s holds 2.0 but not 4.0, so at a
                // boundary the clip starting there is found.
                if (range.getStart().inSeconds() <= time && time < range.getEnd().inSeconds())
                    return clip;
            }
        }

        return nullptr;
    }
}

daw::MidiClip* findMidiClipAt (daw::AudioTrack& track, double time)         { return findClipAt<daw::MidiClip> (track, time); }
daw::WaveAudioClip* findWaveClipAt (daw::AudioTrack& track, double time)    { return findClipAt<daw::WaveAudioClip> (track, time); }
