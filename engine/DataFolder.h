#pragma once

#include <juce_core/juce_core.h>

/** The engine's data folder: "Tembrel" in the user application-data folder. The edits take their
    file names from it, and old recordings in it are removed at start-up. Not created here. */
juce::File getTembrelDataFolder();

/** Creates the data folder when missing and checks that a file can be written in it. A folder
    that cannot be made or written is logged with the reason, in a line beginning
    "prepareDataFolder "; the engine runs on without it (recordings into it will fail). Returns
    the failure with the same reason. */
juce::Result prepareDataFolder (const juce::File& folder);
