#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Asks which folders to scan for a format's plugins, as JUCE's plugin list does: the folders
    scanned last (kept in the settings, the format's defaults at first) in a list to edit, "Scan"
    (Return) or "Cancel" (Escape), and a warning to confirm when a folder holds the user's own
    files or a whole disk. Calls back with the folders once the user has said to scan them; not at
    all when the user cancels. */
void choosePluginFolders (juce::AudioPluginFormat&, juce::PropertiesFile& settings,
                          std::function<void (const juce::FileSearchPath&)> scan);
