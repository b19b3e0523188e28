#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** The engine's scratch folder: a folder named after the application in the system's temp folder. */
class TemporaryFileManager
{
public:
    explicit TemporaryFileManager (const juce::String& appName)
        : tempDir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (juce::File::createLegalFileName (appName.isEmpty() ? juce::String ("daw") : appName)))
    {
    }

    /** The folder, created when missing. */
    const juce::File& getTempDirectory() const
    {
        if (! tempDir.isDirectory())
            tempDir.createDirectory();

        return tempDir;
    }

    juce::File getTempFile (const juce::String& name) const   { return getTempDirectory().getChildFile (name); }

private:
    juce::File tempDir;
};

} // namespace daw
