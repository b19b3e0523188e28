#pragma once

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
    scanner, 800 x 600. Scans run on a thread of their own, off the message thread; while one
    runs, the table follows the list twice a second rather than at each plugin found (sorting the
    list and laying the table out again each time kept the message thread busy). */
class PluginListDialogContent : private PluginListSettingsHolder,
                                public juce::PluginListComponent,
                                private juce::Timer
{
public:
    explicit PluginListDialogContent (daw::Engine&);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void showTheListAsItIs();
};
