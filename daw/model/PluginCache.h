#pragma once

#include "daw/Plugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace daw
{

class Edit;

/** Makes plugin objects for an edit and keeps one object per plugin state tree. */
class PluginCache
{
public:
    explicit PluginCache (Edit& e) : edit (e) {}
    ~PluginCache();

    /** A new plugin of a registered type with a fresh "PLUGIN" tree; null for an unknown type. */
    Plugin::Ptr createNewPlugin (const juce::String& type, const juce::PluginDescription&);

    /** A fresh, enabled "PLUGIN" tree of the type with a new item ID, as every new plugin starts. */
    juce::ValueTree createNewPluginState (const juce::String& type);

    /** The object for an existing "PLUGIN" tree, made when needed; null for an unknown type. */
    Plugin::Ptr getOrCreatePluginFor (const juce::ValueTree& pluginState);

    Plugin::Ptr getPluginFor (EditItemID) const;
    const juce::ReferenceCountedArray<Plugin>& getPlugins() const   { return plugins; }

    Edit& edit;

private:
    juce::ReferenceCountedArray<Plugin> plugins;
};

} // namespace daw
