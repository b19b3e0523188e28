#pragma once

#include "daw/PluginRenderContext.h"
#include "daw/MidiMessageArray.h"

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

class Edit;

/** Everything a plugin constructor gets: the edit it lives in (null only in tests that run a
    plugin on its own) and its state tree (type "PLUGIN"). */
struct PluginCreationInfo
{
    Edit* edit = nullptr;
    juce::ValueTree state;
    bool isNewPlugin = true;
};

/** Base of every plugin: built-in effects, the volume/pan and level plugins and the SoundFont
    synthesiser. The plugin's state tree lives inside its track's (or the master list's) tree, which
    keeps the edit's value tree the single source of truth.

    Threads: constructed, changed and destroyed on the message thread; initialise/deinitialise/reset
    run where the playback or render side prepares its graph (never while a block of the same graph
    renders); applyToBuffer runs on the audio or render thread and must not lock, wait or allocate. */
class Plugin : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Plugin>;

    explicit Plugin (const PluginCreationInfo&);
    ~Plugin() override;

    //==============================================================================
    virtual juce::String getName() const = 0;
    virtual juce::String getPluginType() = 0;
    virtual juce::String getShortName (int /*suggestedLength*/)     { return getName(); }
    virtual juce::String getSelectableDescription()                  { return getName(); }
    virtual juce::String getVendor()                                 { return "Tracktion"; }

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

    //==============================================================================
    bool isEnabled() const;
    void setEnabled (bool shouldBeEnabled);

    Edit* const edit;
    juce::ValueTree state;
};

} // namespace daw
