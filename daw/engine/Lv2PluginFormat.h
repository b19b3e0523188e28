#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace daw
{

/** JUCE's LV2 hosting with what scanning needs on top of it:

    - A search lists only the plugins whose bundles lie in the folders searched (JUCE's lists every
      plugin its world has ever loaded, the default folders' included).
    - A search looks through the bundles in a lilv world of its own, so it may run on any thread,
      while the message thread keeps serving: JUCE's world, which instances are made from, is
      used on the message thread only and takes in the folders searched since it was last used
      there, before it makes, describes or checks a plugin.
    - A plugin needs scanning again only when its bundle changed: the description's file time is
      the bundle's time (the newest modification time of the folder and its files), and a rescan
      skips plugins whose bundles still have it.
    - Texts of descriptions are read as the UTF-8 they are.

    The category ("Instrument", "Delay", "Plugin" for a plugin of no more particular class) and the
    instrument flag (a generator: instruments, oscillators) come from the plugin's class, which
    JUCE's world knows once it has taken in a search (loading LV2's own class definitions with
    it); the scanner searches before it describes a plugin. */
class Lv2PluginFormat : public juce::AudioPluginFormat
{
public:
    Lv2PluginFormat();
    ~Lv2PluginFormat() override;

    juce::String getName() const override;
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String& uri) override;
    bool fileMightContainThisPluginType (const juce::String&) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String&) override;
    bool pluginNeedsRescanning (const juce::PluginDescription&) override;
    bool doesPluginStillExist (const juce::PluginDescription&) override;
    bool canScanForPlugins() const override;
    bool isTrivialToScan() const override;
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool recursive, bool allowAsync = false) override;
    juce::FileSearchPath getDefaultLocationsToSearch() override;
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override;

    /** The default folders and every folder searched since: where a scanner in another process
        must look to find the plugins this one found. */
    juce::FileSearchPath getSearchedLocations();

    /** The bundle folder of a plugin that a search found; a default file when none did. */
    juce::File getBundleOf (const juce::String& uri) const;

    /** The newest modification time of the bundle folder and of the files in it. */
    static juce::Time getBundleTime (const juce::File& bundle);

private:
    juce::LV2PluginFormat hosting;

    mutable juce::CriticalSection lock;
    juce::FileSearchPath searched, searchedSinceHostingLoaded;
    bool hostingBehindSearches = false;
    std::map<juce::String, juce::File> bundles;

    void createPluginInstance (const juce::PluginDescription&, double sampleRate, int blockSize, PluginCreationCallback) override;

    /** Message thread: JUCE's world takes in the folders searched since it was last used. */
    void loadSearchedFoldersIntoHosting();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2PluginFormat)
};

} // namespace daw
