#pragma once

#include "app/views/PluginFolderSearch.h"
#include "daw/daw.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The settings file of the plugin list and its scanner (the folders searched last, per format):
    "Settings.xml" in the engine's folder of the user's application data. */
juce::File getPluginListSettingsFile (daw::Engine&);

/** Where the scanner notes the plugin it is about to load, so a scan that took the program down
    can skip that plugin next time. */
juce::File getPluginScanDeadMansPedalFile (daw::Engine&);

/** Holds the settings file for the list component built after it. */
struct PluginListSettingsHolder
{
    explicit PluginListSettingsHolder (daw::Engine&);
    std::unique_ptr<juce::PropertiesFile> settings;
};

/** The content of the plugin list dialog: JUCE's list on the engine's known plugins, with its
    scanner, 800 x 600. Scans run off the message thread from their start: the folders chosen are
    searched on a thread of their own (JUCE's own folder scan searches them on the message
    thread), then JUCE's scanner looks at the plugins found on a thread of its own. While a scan
    runs, the table follows the list twice a second rather than at each plugin found (sorting the
    list and laying the table out again each time kept the message thread busy). */
class PluginListDialogContent : private PluginListSettingsHolder,
                                public juce::PluginListComponent,
                                private juce::Timer
{
public:
    explicit PluginListDialogContent (daw::Engine&);

    /** Asks which folders to scan for the format's plugins, searches them, then scans the plugins
        found: what the options menu's "Scan for new or updated ... plug-ins" does. */
    void scanFolders (juce::AudioPluginFormat&);

private:
    juce::AudioPluginFormatManager& formats;
    std::unique_ptr<PluginFolderSearch> search;

    /** JUCE's options menu, its scans going through scanFolders. */
    juce::PopupMenu createOptionsMenuScanningFolders();
    void searchFolders (juce::AudioPluginFormat&, juce::FileSearchPath);

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void showTheListAsItIs();
};
