/*
 * Deletes the WAV files directly in the folder whose age exceeds the limit, counted in whole
 * seconds since their last change.
 */
#include "app/OldRecordings.h"


void removeOldRecordings (const juce::File& folder, juce::int64 nowMs)
{
    if (! folder.isDirectory())
        return;

    for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        auto ageSeconds = (nowMs - file.getLastModificationTime().toMilliseconds()) / 1000;

        if (ageSeconds > recordingMaxAgeSeconds)
            file.deleteFile();
    }
}
