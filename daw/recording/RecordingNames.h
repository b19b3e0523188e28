#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** Where takes go: the folder of the edit's file (the engine's data folder), else, for an edit
    without a file, the current working directory. */
juce::File getRecordingFolder (const juce::File& editFile);

/** The first "<edit>_<track>_Take_<n><extension>" in the folder (n from 1) that does not exist yet.
    An edit without a name still leaves its separator, e.g. "_Listener Audio_Take_1.wav". */
juce::File getNextTakeFile (const juce::File& folder, const juce::String& editName,
                            const juce::String& trackName, const juce::String& extension = ".wav");

/** "<track name> Recording <n>" with the first n from 1 that no existing clip name uses (compared
    without regard to case). */
juce::String getNextRecordingClipName (const juce::String& trackName, const juce::StringArray& existingClipNames);

} // namespace daw
