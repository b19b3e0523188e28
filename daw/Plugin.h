#pragma once

#include "daw/PluginRenderContext.h"
#include "daw/MidiMessageArray.h"
#include "daw/Selectable.h"
#include "daw/EditItemID.h"
#include "daw/PluginWindowState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <vector>

namespace daw
{

class Edit;
class PluginHost;

/** Everything a plugin constructor gets: the edit it lives in and the services that edit offers
    the plugin (both null only for a plugin run on its own, as in tests) and its state tree (type
    "PLUGIN"). */
struct PluginCreationInfo
{
    Edit* edit = nullptr;
    juce::ValueTree state;
    bool isNewPlugin = true;
    PluginHost* host = nullptr;
};

/** Base of every plugin: built-in effects, the volume/pan and level plugins and the SoundFont
    synthesiser. The plugin's state tree lives inside its track's (or the master list's) tree, which
    keeps the edit's value tree the single source of truth.

    Threads: constructed, changed and destroyed on the message thread; initialise/deinitialise/reset
    run where the playback or render side prepares its graph (never while a block of the same graph
    renders); applyToBuffer runs on the audio or render thread and must not lock, wait or allocate. */
class Plugin : public juce::ReferenceCountedObject,
               public Selectable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Plugin>;

    explicit Plugin (const PluginCreationInfo&);
    ~Plugin() override;

    //==============================================================================
    virtual juce::String getName() const = 0;
    virtual juce::String getPluginType() = 0;
    virtual juce::String getShortName (int /*suggestedLength*/)     { return getName(); }
    juce::String getSelectableDescription() override                 { return getName(); }

    virtual void initialise (const PluginInitialisationInfo&) = 0;
    virtual void deinitialise() = 0;
    virtual void reset() {}
    virtual void applyToBuffer (const PluginRenderContext&) = 0;

    virtual int getNumOutputChannelsGivenInputs (int numInputChannels) { return juce::jmin (numInputChannels, 2); }
    virtual bool producesAudioWhenNoAudioInput()                      { return isSynth(); }
    virtual bool takesAudioInput()                                    { return true; }
    virtual bool takesMidiInput()                                     { return false; }
    virtual bool isSynth()                                            { return false; }

    /** Called when the plugin's state was replaced from outside (undo, pasted state). */
    virtual void restorePluginStateFromValueTree (const juce::ValueTree&) {}

    /** Writes state that the plugin keeps elsewhere (a hosted plugin's own data) into its tree. */
    virtual void flushPluginStateToValueTree() {}

    /** Takes the plugin out of the list that holds it (a track's or the master list), closing
        its window. The object lives on while something still refers to it. */
    void deleteFromParent();

    /** The window state of a plugin (as opposed to a rack's). */
    struct WindowState : public PluginWindowState
    {
        explicit WindowState (Plugin& p) : PluginWindowState (p.edit), plugin (p) {}
        Plugin& plugin;
    };

    /** Marked by Edit::pluginChanged; cleared when the state is flushed. */
    bool hasChangedSinceFlush = false;

    //==============================================================================
    bool isEnabled() const;
    void setEnabled (bool shouldBeEnabled);

    /** The enabled flag as the audio thread may read it (follows the state's "enabled"). */
    bool isEnabledForAudio() const noexcept          { return enabledForAudio.load (std::memory_order_relaxed); }

    EditItemID itemID() const                        { return EditItemID::fromID (state); }

    //==============================================================================
    /** Playback and render graphs share plugins. Each graph that uses a plugin acquires it when
        it is prepared and releases it when it is destroyed (never on the audio thread, and only
        once it no longer renders). A graph whose sample rate and block size the plugin's current
        initialisation serves (same rate, block size at least as large) shares that
        initialisation. A graph with other settings waits: the plugin is re-initialised for it
        only after every graph of the current initialisation has released it, so a plugin is
        never re-initialised while another graph renders it. Until then the waiting graph passes
        the plugin by (isReadyFor is false), and the plugin is deinitialised by the last release.

        acquireForRendering returns the graph's use, which it hands back to isReadyFor (audio or
        render thread, lock-free) and releaseFromRendering. */
    using RenderUse = int;
    RenderUse acquireForRendering (const PluginInitialisationInfo&);
    void releaseFromRendering (RenderUse);
    bool isReadyFor (RenderUse use) const noexcept   { return use != 0 && activeUse.load (std::memory_order_acquire) == use; }

    int getNumRenderUsers() const;
    int getNumInitialisations() const                { return numInitialisations; }

    /** The settings of the current initialisation (meaningful while a use is active). */
    PluginInitialisationInfo getCurrentInitialisation() const;

    Edit* const edit;
    /** The edit's services as the plugins may use them (the same object as the edit, when set). */
    PluginHost* const host;
    juce::ValueTree state;

    // Declared after edit, which its constructor reads.
    std::unique_ptr<WindowState> windowState { std::make_unique<WindowState> (*this) };

private:
    struct EnabledWatcher : public juce::ValueTree::Listener
    {
        explicit EnabledWatcher (Plugin& p) : owner (p) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        Plugin& owner;
    };

    std::atomic<bool> enabledForAudio { true };
    EnabledWatcher enabledWatcher { *this };
    /** The graphs that share one initialisation. */
    struct RenderUsers
    {
        RenderUse use = 0;
        PluginInitialisationInfo info;
        int count = 0;
    };

    juce::CriticalSection renderUsersLock;
    RenderUsers active;
    std::vector<RenderUsers> waiting;      // in order of arrival
    std::atomic<RenderUse> activeUse { 0 };
    RenderUse lastUse = 0;
    int numInitialisations = 0;
};

} // namespace daw
