#pragma once

#include <juce_core/juce_core.h>

namespace tembrel::test
{

/** A new, empty folder of one test's own in the temporary folder, removed with everything in it
    when this object goes. Tests run in parallel processes, so a fixed name in the temporary folder
    would be written by several at once and removed under another's feet. */
class TestFolder
{
public:
    explicit TestFolder (const juce::String& prefix = "tembrel-test")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + "-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TestFolder()                                                 { folder.deleteRecursively(); }

    const juce::File& get() const noexcept                        { return folder; }
    juce::File getChildFile (const juce::String& name) const      { return folder.getChildFile (name); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TestFolder)
};

} // namespace tembrel::test
