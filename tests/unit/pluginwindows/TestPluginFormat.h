#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A plugin format whose plugins live in the test program, so hosted plugins with and without
    editors can be loaded without files. The identifier says what the plugin shows:
    "editor:WxH" an editor of its own of that size, "generic" no editor of its own (the host shows
    the generic one), "missing" no plugin at all (loading fails). */
class TestPluginFormat : public juce::AudioPluginFormat
{
public:
    static constexpr const char* formatName = "TestFormat";

    static juce::PluginDescription describe (const juce::String& name, const juce::String& identifier);

    juce::String getName() const override                                       { return formatName; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String&) override          { return true; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override { return id; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override        { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override         { return true; }
    bool canScanForPlugins() const override                                     { return false; }
    bool isTrivialToScan() const override                                       { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override                 { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

private:
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback) override;
};
