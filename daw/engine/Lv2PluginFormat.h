#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace daw
{

/** JUCE's LV2 format with what scanning needs on top of it:

    - A search lists only the plugins whose bundles lie in the folders searched (JUCE's lists every
      plugin its world has ever loaded, the default folders' included).
    - A plugin needs scanning again only when its bundle changed: the description's file time is
      the bundle's time (the newest modification time of the folder and its files), and a rescan
      skips plugins whose bundles still have it.
    - Texts of descriptions are read as the UTF-8 they are.

    The category ("Instrument", "Delay", "Plugin" for a plugin of no more particular class) and the
    instrument flag (a generator: instruments, oscillators) come from the plugin's class, which
    JUCE's world knows once a search has loaded LV2's own class definitions; the scanner searches
    before it describes a plugin. */
class Lv2PluginFormat : public juce::LV2PluginFormat
{
public:
    Lv2PluginFormat();
    ~Lv2PluginFormat() override;

    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String& uri) override;
    bool pluginNeedsRescanning (const juce::PluginDescription&) override;
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool recursive, bool allowAsync = false) override;

    /** The default folders and every folder searched since: where a scanner in another process
        must look to find the plugins this one found. */
    juce::FileSearchPath getSearchedLocations();

    /** The bundle folder of a plugin that a search found; a default file when none did. */
    juce::File getBundleOf (const juce::String& uri) const;

    /** The newest modification time of the bundle folder and of the files in it. */
    static juce::Time getBundleTime (const juce::File& bundle);

private:
    mutable juce::CriticalSection lock;
    juce::FileSearchPath searched;
    std::map<juce::String, juce::File> bundles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2PluginFormat)
};

} // namespace daw
