#pragma once

#include "daw/EditItemID.h"
#include "daw/Selectable.h"

#include <juce_graphics/juce_graphics.h>

namespace daw
{

class Edit;
class PluginList;

/** A track of any kind. The arranger, tempo, marker, chord and master tracks are plain tracks;
    audio tracks are AudioTrack. Properties that this class does not know stay in the tree. */
class Track : public juce::ReferenceCountedObject,
              public Selectable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Track>;

    Track (Edit&, const juce::ValueTree&);
    ~Track() override;

    Edit& edit;
    juce::ValueTree state;
    const EditItemID itemID;

    juce::String getSelectableDescription() override   { return getName(); }

    /** The name; an audio track without one shows "Track N". */
    virtual juce::String getName() const;
    void setName (const juce::String&);    // keeps at most 64 characters

    bool isAudioTrack() const       { return state.hasType ("TRACK"); }
    bool isArrangerTrack() const    { return state.hasType ("ARRANGERTRACK"); }
    bool isTempoTrack() const       { return state.hasType ("TEMPOTRACK"); }
    bool isMarkerTrack() const      { return state.hasType ("MARKERTRACK"); }
    bool isChordTrack() const       { return state.hasType ("CHORDTRACK"); }
    bool isMasterTrack() const      { return state.hasType ("MASTERTRACK"); }
    bool isFolderTrack() const      { return state.hasType ("FOLDERTRACK"); }
    bool isAutomationTrack() const  { return state.hasType ("AUTOMATIONTRACK"); }

    /** With includeParents, a muted folder or destination track mutes this one too. */
    virtual bool isMuted (bool includeParents) const;
    void setMute (bool);
    virtual bool isSolo (bool includeParents) const;
    void setSolo (bool);
    bool isSoloIsolate() const;
    void setSoloIsolate (bool);

    juce::Colour getColour() const;
    void setColour (juce::Colour);

    /** The plugins the track's sound goes through: an audio track's own list; for the master
        track the edit's master plugins ("MASTERPLUGINS"), which play on the master output before
        the master volume. Null for the tracks that carry no sound (arranger, tempo, marker,
        chord), so that nothing is ever put where it would not be heard. */
    virtual PluginList* getPluginList();

    /** The 0-based position among the edit's audio tracks; -1 for other tracks. */
    int getAudioTrackNumber() const;

    static bool isTrackState (const juce::ValueTree&);
};

/** Identifies tree types of tracks. */
struct TrackList
{
    static bool isTrack (const juce::ValueTree& v)          { return Track::isTrackState (v); }
    static bool isTrack (const juce::Identifier& type);
};

} // namespace daw
