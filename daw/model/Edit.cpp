/*
 * Builds an edit around its value tree and keeps the object side in step with it. The constructor
 * first adds any missing settings children and global tracks, then creates the master plugins and
 * track objects. It then sorts the top-level children into a fixed order of settings, global
 * tracks and other tracks. Item ids are handed out from a counter that starts above the highest id
 * found in the tree. A tree listener counts every change that can affect playback, so callers can
 * compare change counts to tell whether a graph is out of date.
 */
#include "daw/model/Edit.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/EditUtilities.h"
#include "daw/engine/Engine.h"
#include "daw/engine/PluginManager.h"
#include "daw/devices/DeviceManager.h"
#include "daw/plugins/FaderLaw.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

namespace daw
{

namespace
{
    /** The master level of a new edit. */
    constexpr float masterVolumeDefaultDb = -3.0f;

    /** The tracks every edit has once, in the order they sit before the audio tracks. */
    const char* const globalTrackTypes[] = { "ARRANGERTRACK", "TEMPOTRACK", "MARKERTRACK", "CHORDTRACK", "MASTERTRACK" };

    // Stable sort key: 0 for non-track children, 1 to 5 for the global tracks in the order of
    // globalTrackTypes, and 6 for every other track.
    int sortGroupOf (const juce::ValueTree& v)
    {
        if (! Track::isTrackState (v))
            return 0;

        for (int i = 0; i < (int) std::size (globalTrackTypes); ++i)
            if (v.hasType (globalTrackTypes[i]))
                return 1 + i;

        return 6;
    }

    // Checks v itself and each of its ancestors.
    bool isInside (juce::ValueTree v, std::initializer_list<const char*> types)
    {
        for (; v.isValid(); v = v.getParent())
            for (auto* t : types)
                if (v.hasType (t))
                    return true;

        return false;
    }
}

// Falls back to a fresh tree when the file is missing, cannot be parsed, or its root is not
// "EDIT".
juce::ValueTree loadEditFromFile (Engine&, const juce::File& file, ProjectItemID id)
{
    if (file.existsAsFile())
        if (auto xml = juce::parseXML (file))
            if (auto v = juce::ValueTree::fromXml (*xml); v.hasType ("EDIT"))
                return v;

    juce::ValueTree v ("EDIT");
    v.setProperty ("appVersion", "Tembrel daw 1.0", nullptr);
    v.setProperty ("projectID", id.toString(), nullptr);
    return v;
}

//==============================================================================
Edit::Edit (const Options& options)
    : engine (options.engine),
      state (options.editState.isValid() ? options.editState : juce::ValueTree ("EDIT")),
      tempoSequence (*this),
      editFileRetriever (options.editFileRetriever),
      filePathResolver (options.filePathResolver),
      projectItemID (options.editProjectItemID),
      role (options.role),
      undoManager (30000, juce::jmax (1, options.numUndoLevelsToStore)),
      pluginCache (*this)
{
    if (! state.hasProperty ("projectID"))
        state.setProperty ("projectID", projectItemID.toString(), nullptr);

    // Must run before any createNewItemID call below, so new ids never repeat one already in the
    // tree.
    findHighestItemID (state);
    // The rack list, tempo sequence and transport value below read children that this call
    // guarantees.
    addMissingChildren();
    rackTypes = std::make_unique<RackTypeList> (*this, state.getChildWithName ("RACKS"));
    tempoSequence.setState (state.getChildWithName ("TEMPOSEQUENCE"), false);
    auto transport = state.getChildWithName ("TRANSPORT");
    recordingPunchInOut.referTo (transport, "recordPunchInOut", nullptr, false);
    createMasterPlugins();
    createTrackObjects();

    // A tree without a tempo track has never been set up. It gets one audio track for project id 0
    // and eight otherwise; they are appended before the global tracks and moved after them by the
    // sort.
    if (! state.getChildWithName ("TEMPOTRACK").isValid())
        ensureNumberOfAudioTracks (projectItemID.getProjectID() == 0 ? 1 : 8);

    ensureGlobalTracks();
    sortTopLevelChildren();

    // Attached last, so the setup above does not count as a change.
    state.addListener (&changeCounter);
    engine.registerEdit (this);
}

Edit::~Edit()
{
    engine.unregisterEdit (this);

    // Playback (and its audio thread) ends before anything it plays goes.
    transportControl.reset();
    state.removeListener (&changeCounter);
    notifyListenersOfDeletion();

    for (auto* t : tracks)
        t->notifyListenersOfDeletion();

    tracks.clear();
    masterPluginList.reset();
    masterVolumePlugin = nullptr;
    rackTypes.reset();
}

void Edit::ChangeCounter::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Transport positions and view settings change all the time and never change the sound;
    // plugin parameters are read by the plugins themselves.
    if (isInside (v, { "TRANSPORT", "EDITVIEWSTATE" }))
        return;

    // Of a plugin's own properties only "enabled" counts, since the plugin reads the others
    // itself.
    if (v.hasType ("PLUGIN") && id != juce::Identifier ("enabled"))
        return;

    ++edit.changeCount;
}

void Edit::findHighestItemID (const juce::ValueTree& v)
{
    // Ids 3 and 7 in the tree leave nextItemID at 8, never lowering a value already reached.
    nextItemID = juce::jmax (nextItemID, EditItemID::fromID (v).id + 1);

    for (auto child : v)
        findHighestItemID (child);
}

juce::ValueTree Edit::getAuxBusNames() const
{
    return state.getChildWithName ("AUXBUSNAMES");
}

juce::ValueTree Edit::getOrCreateAuxBusNames()
{
    return state.getOrCreateChildWithName ("AUXBUSNAMES", nullptr);
}

PluginDeviceAccess* Edit::getDeviceAccess()
{
    return &engine.getDeviceManager();
}

juce::AudioPluginFormatManager* Edit::getPluginFormatManager()
{
    return &engine.getPluginManager().pluginFormatManager;
}

void Edit::showPluginWarning (const juce::String& message)
{
    engine.getUIBehaviour().showWarningMessage (message);
}

EditItemID Edit::createNewItemID()
{
    // Post-increment: the caller gets the current value and the counter moves on.
    return { nextItemID++ };
}

void Edit::addMissingChildren()
{
    auto ensureChild = [this] (const char* type) -> juce::ValueTree
    {
        auto child = state.getChildWithName (type);

        if (! child.isValid())
        {
            child = juce::ValueTree (type);
            state.appendChild (child, nullptr);
        }

        return child;
    };

    // The creation time is stored as a decimal string and the last change as hex, and neither is
    // overwritten once present.
    if (! state.hasProperty ("creationTime"))
        state.setProperty ("creationTime", juce::String (juce::Time::currentTimeMillis()), nullptr);
    if (! state.hasProperty ("lastSignificantChange"))
        state.setProperty ("lastSignificantChange", juce::String::toHexString (juce::Time::currentTimeMillis()), nullptr);

    ensureChild ("PITCHSEQUENCE");

    // The tempo sequence fills in its first tempo (120 bpm, held) and 4/4 when it adopts the tree.
    ensureChild ("TEMPOSEQUENCE");

    ensureChild ("TRANSPORT");
    ensureChild ("VIDEO");

    auto click = ensureChild ("CLICKTRACK");
    if (! click.hasProperty ("level"))
        click.setProperty ("level", 0.6, nullptr);

    ensureChild ("ID3VORBISMETADATA");

    auto masterVolume = ensureChild ("MASTERVOLUME");
    // A new edit's master gets a "volume" plugin set to -3 dB, converted to a fader position.
    if (! masterVolume.getChildWithName ("PLUGIN").isValid())
    {
        auto p = pluginCache.createNewPluginState ("volume");
        p.setProperty ("volume", decibelsToVolumeFaderPosition (masterVolumeDefaultDb), nullptr);
        masterVolume.appendChild (p, nullptr);
    }

    for (auto* type : { "RACKS", "MASTERPLUGINS", "AUXBUSNAMES", "INPUTDEVICES", "TRACKCOMPS" })
        ensureChild (type);
}

void Edit::createMasterPlugins()
{
    masterPluginList = std::make_unique<PluginList> (*this, state.getChildWithName ("MASTERPLUGINS"));
    masterVolumePlugin = pluginCache.getOrCreatePluginFor (state.getChildWithName ("MASTERVOLUME").getChildWithName ("PLUGIN"));
}

Track* Edit::createTrackObject (const juce::ValueTree& v)
{
    Track::Ptr t;

    // "TRACK" becomes an AudioTrack; other track states become a plain Track; non-track children
    // return null and are skipped.
    if (v.hasType ("TRACK"))
        t = new AudioTrack (*this, v);
    else if (Track::isTrackState (v))
        t = new Track (*this, v);
    else
        return nullptr;

    tracks.add (t);
    return t.get();
}

void Edit::createTrackObjects()
{
    for (auto child : state)
        createTrackObject (child);
}

void Edit::ensureGlobalTracks()
{
    for (auto* type : globalTrackTypes)
    {
        // Only missing global tracks are made, each with a new id and an object.
        if (state.getChildWithName (type).isValid())
            continue;

        juce::ValueTree v (type);
        createNewItemID().writeID (v, nullptr);
        state.appendChild (v, nullptr);
        createTrackObject (v);
    }
}

void Edit::sortTopLevelChildren()
{
    juce::Array<juce::ValueTree> children;

    for (auto child : state)
        children.add (child);

    std::stable_sort (children.begin(), children.end(),
                      [] (const juce::ValueTree& a, const juce::ValueTree& b) { return sortGroupOf (a) < sortGroupOf (b); });

    for (int i = 0; i < children.size(); ++i)
    {
        // Looked up each time, because every move shifts the indices of later children.
        const auto current = state.indexOf (children.getReference (i));

        if (current != i)
            state.moveChild (current, i, nullptr);
    }
}

AudioTrack* Edit::appendNewAudioTrack()
{
    juce::ValueTree v ("TRACK");
    createNewItemID().writeID (v, nullptr);
    state.appendChild (v, nullptr);

    // A "TRACK" tree always yields an AudioTrack from createTrackObject, so the cast holds.
    auto* track = dynamic_cast<AudioTrack*> (createTrackObject (v));
    track->addDefaultTrackPlugins();
    return track;
}

void Edit::ensureNumberOfAudioTracks (int minimumNumTracks)
{
    // Does nothing when the edit already has enough audio tracks.
    while (getAudioTracks (*this).size() < minimumNumTracks)
        appendNewAudioTrack();
}

Track* Edit::findTrackForState (const juce::ValueTree& v) const
{
    for (auto* t : tracks)
        if (t->state == v)
            return t;

    return nullptr;
}

Track* Edit::findTrackForID (EditItemID id) const
{
    for (auto* t : tracks)
        if (t->itemID == id)
            return t;

    return nullptr;
}

TimeDuration Edit::getLength() const
{
    double end = 0.0;

    for (auto* t : getClipTracks (*this))
        end = juce::jmax (end, t->getLengthOfClips());

    return TimeDuration::fromSeconds (end);
}

void Edit::setTimecodeFormat (TimecodeType type)
{
    state.setProperty ("timecodeFormat", type == TimecodeType::barsBeats ? "beats" : "seconds", nullptr);
}

TimecodeType Edit::getTimecodeFormat() const
{
    // Any stored value other than "beats", including none, reads as seconds.
    return state.getProperty ("timecodeFormat").toString() == "beats" ? TimecodeType::barsBeats : TimecodeType::seconds;
}

void Edit::flushPluginStateIfNeeded (Plugin& p)
{
    if (! p.hasChangedSinceFlush)
        return;

    // The flag is cleared before the flush, so only a later pluginChanged call marks the plugin
    // again.
    p.hasChangedSinceFlush = false;
    p.flushPluginStateToValueTree();
}

VolumeAndPanPlugin* Edit::getMasterVolumePlugin() const
{
    return dynamic_cast<VolumeAndPanPlugin*> (masterVolumePlugin.get());
}

bool Edit::getRecordingPunchInOut() const   { return recordingPunchInOut.get(); }
void Edit::setRecordingPunchInOut (bool b)  { recordingPunchInOut = b; }

} // namespace daw
