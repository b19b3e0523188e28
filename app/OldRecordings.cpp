#include "app/OldRecordings.h"

juce::File getTembrelDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tembrel");
}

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
