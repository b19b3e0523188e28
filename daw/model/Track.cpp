/*
 * Track reads and writes its properties directly on its ValueTree, so unknown properties stay
 * untouched. Its kind comes from the tree type. An audio track's number comes from counting TRACK
 * children of the edit's state. TrackList::isTrack recognises the tree types of every kind of
 * track.
 */
#include "daw/model/Track.h"
#include "daw/model/Edit.h"

namespace daw
{

Track::Track (Edit& e, const juce::ValueTree& v)
    : edit (e), state (v), itemID (EditItemID::fromID (v))
{
}

Track::~Track()
{
    notifyListenersOfDeletion();
}

juce::String Track::getName() const
{
    auto name = state.getProperty ("name").toString();

    // An unnamed third audio track (number 2) shows "Track 3".
    if (name.isEmpty() && isAudioTrack())
        return "Track " + juce::String (getAudioTrackNumber() + 1);

    return name;
}

void Track::setName (const juce::String& newName)
{
    state.setProperty ("name", newName.substring (0, 64), nullptr);
}

// This class ignores includeParents; the virtual lets subclasses take parents into account.
bool Track::isMuted (bool) const        { return state.getProperty ("mute", false); }
void Track::setMute (bool m)            { state.setProperty ("mute", m, nullptr); }
bool Track::isSolo (bool) const         { return state.getProperty ("solo", false); }
void Track::setSolo (bool s)            { state.setProperty ("solo", s, nullptr); }
bool Track::isSoloIsolate() const       { return state.getProperty ("soloIsolate", false); }
void Track::setSoloIsolate (bool s)     { state.setProperty ("soloIsolate", s, nullptr); }

juce::Colour Track::getColour() const
{
    // A track with no stored colour gets transparent black.
    return state.hasProperty ("colour") ? juce::Colour::fromString (state.getProperty ("colour").toString())
                                        : juce::Colours::transparentBlack;
}

void Track::setColour (juce::Colour c)
{
    state.setProperty ("colour", c.toString(), nullptr);
}

PluginList* Track::getPluginList()
{
    // Here only the master track has a list; subclasses override this.
    return isMasterTrack() ? &edit.getMasterPluginList() : nullptr;
}

int Track::getAudioTrackNumber() const
{
    if (! isAudioTrack())
        return -1;

    int n = 0;

    // Counts TRACK children before this track's state, only among direct children of the edit's
    // state; a state not found there gives -1.
    for (auto child : edit.state)
    {
        if (child == state)
            return n;

        if (child.hasType ("TRACK"))
            ++n;
    }

    return -1;
}

bool Track::isTrackState (const juce::ValueTree& v)
{
    return TrackList::isTrack (v.getType());
}

bool TrackList::isTrack (const juce::Identifier& type)
{
    // Built once on first call and reused afterwards.
    static const juce::Identifier types[] = { "TRACK", "FOLDERTRACK", "AUTOMATIONTRACK", "ARRANGERTRACK",
                                              "TEMPOTRACK", "MARKERTRACK", "CHORDTRACK", "MASTERTRACK" };

    for (auto& t : types)
        if (type == t)
            return true;

    return false;
}

} // namespace daw
