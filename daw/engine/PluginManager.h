#pragma once

#include "daw/Plugin.h"
#include "daw/engine/BackgroundXmlSaver.h"
#include "daw/engine/ScratchFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

namespace daw
{

class Engine;

/** Knows how to build each plugin type by its type name ("volume", "reverb", "sfsynth", ...), and
    which external plugins are installed. Message thread. */
class PluginManager : private juce::ChangeListener,
                      private juce::Timer
{
public:
    using Factory = std::function<Plugin::Ptr (const PluginCreationInfo&)>;

    explicit PluginManager (Engine&);
    ~PluginManager() override;

    /** Registers T under T::xmlTypeName; T is built with (const PluginCreationInfo&). */
    template <class T>
    void createBuiltInType()
    {
        registerType (T::xmlTypeName, [] (const PluginCreationInfo& info) -> Plugin::Ptr { return new T (info); });
    }

    void registerType (const juce::String& typeName, Factory);
    bool isTypeRegistered (const juce::String& typeName) const;

    /** Builds a plugin for a state tree whose "type" names a registered type; null otherwise. */
    Plugin::Ptr createPlugin (const PluginCreationInfo&) const;

    Engine& engine;

private:
    // Outlives the formats, which may keep files in it until they go.
    ScratchFolder scratchFolder;

public:
    /** The formats external plugins are found and loaded with, and the plugins found so far. */
    juce::AudioPluginFormatManager pluginFormatManager;
    juce::KnownPluginList knownPluginList;

    /** Reads the known-plugin list (and the plugins a scan refused) from the engine's property
        storage, then keeps the storage up to date with the changes of the list. A scan changes
        the list once or twice a plugin: the changes of half a second are saved together, and
        the file is written on a thread of its own (each write waits for the disk), so that the
        message thread stays free; what waits is saved when the manager goes. */
    void restoreKnownPluginList();

    /** The property-storage item the known-plugin list is kept in. */
    static constexpr const char* knownPluginListKey = "knownPluginList";

private:
    std::map<juce::String, Factory> factories;
    std::unique_ptr<BackgroundXmlSaver> knownPluginListSaver;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void saveKnownPluginList();
};

} // namespace daw
