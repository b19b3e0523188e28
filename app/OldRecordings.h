#pragma once

#include <juce_core/juce_core.h>

/** Recordings are written as WAV files into the data folder and would pile up there: at start the
    "*.wav" files directly in the folder that are more than seven days (604800 s) old are deleted.
    Other files, subfolders and files dated in the future are left alone; failures are silent. */
void removeOldRecordings (const juce::File& folder, juce::int64 nowMs);

constexpr juce::int64 recordingMaxAgeSeconds = 604800;
