#pragma once

#include "daw/AudioCallbackClient.h"
#include "daw/Plugin.h"

#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace juce { class AudioPluginFormatManager; }

namespace daw
{

/** What a plugin may use of the audio device. The engine's device manager implements it and
    outlives every plugin. Message thread only. */
class PluginDeviceAccess
{
public:
    virtual ~PluginDeviceAccess() = default;

    /** Registers or removes a client of the device's audio callback. */
    virtual void addAudioCallbackClient (AudioCallbackClient*) = 0;
    virtual void removeAudioCallbackClient (AudioCallbackClient*) = 0;

    /** The channel names of the open device; empty while none is open. */
    virtual juce::StringArray getOpenDeviceChannelNames (bool inputs) = 0;

    /** Broadcasts whenever the device, or anything about its channels, may have changed. */
    virtual juce::ChangeBroadcaster& getDeviceChangeBroadcaster() = 0;
};

/** What a plugin may ask of the edit it lives in. The edit implements it, which keeps the plugins
    free of the model above them; a plugin made on its own (tests, benchmarks) has no host.
    Message thread only. */
class PluginHost
{
public:
    virtual ~PluginHost() = default;

    /** The edit's "AUXBUSNAMES" tree; invalid while no bus was ever named. */
    virtual juce::ValueTree getAuxBusNames() const = 0;
    /** The same tree, added to the edit when it is missing. */
    virtual juce::ValueTree getOrCreateAuxBusNames() = 0;

    /** Turns a file path kept in the edit into a file; empty when the edit has no resolver (the
        paths are then taken as they are). */
    virtual std::function<juce::File (const juce::String&)> getFilePathResolver() const = 0;

    /** The engine's audio device, or null when the edit has none to offer. */
    virtual PluginDeviceAccess* getDeviceAccess() = 0;

    /** The formats external plugins are loaded with; null when the host loads none. */
    virtual juce::AudioPluginFormatManager* getPluginFormatManager()   { return nullptr; }

    /** Tells the user about a plugin's trouble (the engine's warning message). */
    virtual void showPluginWarning (const juce::String&) {}

    /** The edit's "RACKS" tree, which holds its rack types. */
    virtual juce::ValueTree getRacksState() const = 0;
    /** The edit's object for a plugin state tree of the edit (a rack's plugins); null when its
        type is unknown. */
    virtual Plugin::Ptr getPluginForState (const juce::ValueTree&) = 0;
};

} // namespace daw
