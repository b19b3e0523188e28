#pragma once

#include <juce_core/juce_core.h>

/** The engine's data folder: "Tembrel" in the user application-data folder. The edits take their
    file names from it, and old recordings in it are removed at start-up. Not created here. */
juce::File getTembrelDataFolder();
