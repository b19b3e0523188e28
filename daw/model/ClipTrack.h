#pragma once

#include "daw/model/Track.h"
#include "daw/model/Clip.h"
#include "daw/TimeTypes.h"

namespace daw
{

class WaveAudioClip;

struct TrackItem
{
    enum class Type { unknown, wave, midi, edit, step, marker, chord, arranger };
};

/** A track that holds clips. */
class ClipTrack : public Track
{
public:
    ClipTrack (Edit&, const juce::ValueTree&);
    ~ClipTrack() override;

    static constexpr int maxNumClips = 1500;

    /** A copy of the clip list, ordered by start time. */
    juce::Array<Clip*> getClips() const;
    int getNumClips() const                     { return clips.size(); }

    /** Inserts a clip built on the given state (which becomes the clip's own tree) or on a new tree
        of the item type. Refused (null) when the start is at or beyond the 48-hour limit or the
        track is full; an end beyond the limit is held at it. With deleteExistingClips the range is
        cleared first (deleteRegion). */
    Clip::Ptr insertClipWithState (juce::ValueTree clipState, const juce::String& name, TrackItem::Type,
                                   ClipPosition, bool deleteExistingClips, bool allowSpottingAdjustment);

    /** An "AUDIOCLIP" whose source is the file, then as insertClipWithState. */
    juce::ReferenceCountedObjectPtr<WaveAudioClip> insertWaveClip (const juce::String& name, const juce::File& sourceFile,
                                                                   ClipPosition, bool deleteExistingClips);

    /** Removes what lies in the range: clips inside go, a clip spanning it is split in two, clips
        reaching into it are trimmed, keeping their content in place. */
    void deleteRegion (TimeRange, SelectionManager* = nullptr);

    /** End of the last clip; 0 without clips. */
    double getLengthOfClips() const;

    //==============================================================================
    // Used by Clip itself.
    void removeClip (Clip&);
    void sortClipStates();

private:
    juce::ReferenceCountedArray<Clip> clips;

    Clip* createClipObject (const juce::ValueTree&);
    void createClipObjects();
    void applyInsertionDefaults (juce::ValueTree& clipState);
    Clip::Ptr splitClip (Clip&, double splitTime);
};

} // namespace daw
