#include "daw/recording/RecordingNames.h"

namespace daw
{

juce::File getRecordingFolder (const juce::File& editFile)
{
    // Takes belong beside the edit even when that folder has gone: it is created again, or the
    // recording is refused, rather than the take landing somewhere nobody looks for it.
    if (editFile != juce::File())
        return editFile.getParentDirectory();

    return juce::File::getCurrentWorkingDirectory();
}

juce::File getNextTakeFile (const juce::File& folder, const juce::String& editName,
                            const juce::String& trackName, const juce::String& extension)
{
    for (int take = 1;; ++take)
    {
        const auto name = juce::File::createLegalFileName (editName + "_" + trackName + "_Take_" + juce::String (take));
        auto candidate = folder.getChildFile (name + extension);

        if (! candidate.exists())
            return candidate;
    }
}

juce::String getNextRecordingClipName (const juce::String& trackName, const juce::StringArray& existingClipNames)
{
    for (int n = 1;; ++n)
    {
        const auto name = trackName + " Recording " + juce::String (n);

        if (! existingClipNames.contains (name, true))
            return name;
    }
}

} // namespace daw
