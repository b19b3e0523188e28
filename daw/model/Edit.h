#pragma once

#include "daw/EditItemID.h"
#include "daw/PluginHost.h"
#include "daw/Selectable.h"
#include "daw/TimeTypes.h"
#include "daw/tempo/TempoSequence.h"
#include "daw/model/PluginCache.h"
#include "daw/model/PluginList.h"
#include "daw/model/RackTypeList.h"

#include <functional>

namespace daw
{

class Engine;
class Track;
class AudioTrack;
class VolumeAndPanPlugin;
class TransportControl;
class EditPlaybackContext;
class InputDevice;
class InputDeviceInstance;

enum class TimecodeType
{
    seconds,        // stored as "seconds"
    barsBeats,      // stored as "beats"
    millisecs = seconds
};

/** A multitrack arrangement. Its value tree ("EDIT") is the single source of truth; tracks, clips
    and plugins are message-thread objects wrapping their parts of it. */
class Edit : public Selectable,
             public PluginHost,
             private TempoSequenceOwner
{
public:
    enum EditRole
    {
        forEditing,
        forRendering,
        forExamining
    };

    struct Options
    {
        Engine& engine;
        juce::ValueTree editState;
        ProjectItemID editProjectItemID;
        EditRole role = forEditing;
        void* loadContext = nullptr;
        int numUndoLevelsToStore = 30;
        std::function<juce::File()> editFileRetriever = {};
        std::function<juce::File (const juce::String&)> filePathResolver = {};
    };

    static constexpr double maximumLength = maximumEditLengthSeconds;

    explicit Edit (const Options&);
    ~Edit() override;

    Engine& engine;
    juce::ValueTree state;
    TempoSequence tempoSequence;

    /** Gives the file the edit belongs to (its identity; nothing here reads or writes it). */
    std::function<juce::File()> editFileRetriever;
    std::function<juce::File (const juce::String&)> filePathResolver;

    juce::String getSelectableDescription() override    { return "Edit"; }
    juce::String getName() const                        { return {}; }
    EditRole getEditRole() const                        { return role; }
    juce::File getEditFile() const                      { return editFileRetriever ? editFileRetriever() : juce::File(); }

    juce::UndoManager& getUndoManager()                 { return undoManager; }
    PluginCache& getPluginCache()                       { return pluginCache; }
    PluginList& getMasterPluginList()                   { return *masterPluginList; }

    /** The "volume" plugin of "MASTERVOLUME" (null until the volume type is registered). */
    Plugin::Ptr getMasterVolumePluginObject() const     { return masterVolumePlugin; }
    VolumeAndPanPlugin* getMasterVolumePlugin() const;

    /** Marks a plugin as changed outside its tree (a window moved, a hosted plugin edited). */
    void pluginChanged (Plugin& p)                      { p.hasChangedSinceFlush = true; }
    /** Writes a changed plugin's own state into the edit. */
    void flushPluginStateIfNeeded (Plugin&);

    // PluginHost: what the plugins below the model may use of the edit and its engine.
    juce::ValueTree getAuxBusNames() const override;
    juce::ValueTree getOrCreateAuxBusNames() override;
    std::function<juce::File (const juce::String&)> getFilePathResolver() const override   { return filePathResolver; }
    PluginDeviceAccess* getDeviceAccess() override;
    juce::AudioPluginFormatManager* getPluginFormatManager() override;
    juce::KnownPluginList* getKnownPluginList() override;
    void showPluginWarning (const juce::String&) override;
    juce::ValueTree getRacksState() const override      { return state.getChildWithName ("RACKS"); }
    Plugin::Ptr getPluginForState (const juce::ValueTree& v) override  { return pluginCache.getOrCreatePluginFor (v); }

    /** The edit's rack types, in list order. */
    RackTypeList& getRackList()                         { return *rackTypes; }

    /** A new id unique within this edit. */
    EditItemID createNewItemID();

    /** The end of the last clip of any clip track; 0 for an edit without clips. */
    TimeDuration getLength() const;

    void ensureNumberOfAudioTracks (int minimumNumTracks);
    AudioTrack* appendNewAudioTrack();

    void setTimecodeFormat (TimecodeType);
    TimecodeType getTimecodeFormat() const;

    /** The transport's "recordPunchInOut" flag. */
    bool getRecordingPunchInOut() const;
    void setRecordingPunchInOut (bool);
    juce::CachedValue<bool> recordingPunchInOut;

    /** Counts changes of the edit's state (tracks, clips, plugins, tempo, routing); a playback
        graph built at one count is stale once it moves on. */
    juce::uint32 getChangeCount() const noexcept        { return changeCount.load(); }

    //==============================================================================
    Track* findTrackForState (const juce::ValueTree&) const;
    Track* findTrackForID (EditItemID) const;

    //==============================================================================
    // Live playback; defined beside the transport (daw/playback).
    TransportControl& getTransport() const;
    /** The playback context, while the edit has one. */
    EditPlaybackContext* getCurrentPlaybackContext() const;
    /** The context's instance of the device, or null (also without a context). */
    InputDeviceInstance* getCurrentInstanceForInputDevice (InputDevice*) const;
    /** The context's input device instances; empty without a context. */
    juce::Array<InputDeviceInstance*> getAllInputDevices() const;
    /** Rebuilds the playback context's renderer so that it picks up every change. */
    void restartPlayback();

    struct TransportDeleter { void operator() (TransportControl*) const; };

private:
    ProjectItemID projectItemID;
    EditRole role;
    juce::UndoManager undoManager;
    PluginCache pluginCache;
    std::unique_ptr<PluginList> masterPluginList;
    std::unique_ptr<RackTypeList> rackTypes;
    Plugin::Ptr masterVolumePlugin;
    juce::ReferenceCountedArray<Track> tracks;
    juce::uint64 nextItemID = 1;
    std::atomic<juce::uint32> changeCount { 0 };
    mutable std::unique_ptr<TransportControl, TransportDeleter> transportControl;

    struct ChangeCounter : public juce::ValueTree::Listener
    {
        explicit ChangeCounter (Edit& e) : edit (e) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override            { ++edit.changeCount; }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override     { ++edit.changeCount; }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override             { ++edit.changeCount; }
        Edit& edit;
    };

    ChangeCounter changeCounter { *this };

    // The tempo sequence stays below the model: the edit keeps its own clips and loop range at
    // their beats when the tempo changes (EditBeatPositions.cpp).
    juce::ValueTree& getTempoSequenceParent() override      { return state; }
    bool lengthOfOneBeatDependsOnTimeSignature() const override;
    std::unique_ptr<BeatSnapshot> noteBeatPositions (const tempo::Sequence& before) override;
    void restoreBeatPositions (const BeatSnapshot&, const tempo::Sequence& after) override;

    void addMissingChildren();
    void ensureGlobalTracks();
    void sortTopLevelChildren();
    void createTrackObjects();
    void createMasterPlugins();
    void findHighestItemID (const juce::ValueTree&);
    Track* createTrackObject (const juce::ValueTree&);

    JUCE_DECLARE_NON_COPYABLE (Edit)
};

/** The state of an edit read from a file, or a fresh "EDIT" tree carrying the given id when the
    file is missing or empty. */
juce::ValueTree loadEditFromFile (Engine&, const juce::File&, ProjectItemID);

} // namespace daw
