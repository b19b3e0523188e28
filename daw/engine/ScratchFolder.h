#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace daw
{

/** A folder of its own for what plugin hosting writes to the temporary folder, removed whole when
    this object goes, and at the next start of any engine when the process that made it died.

    JUCE's LV2 hosting writes LV2's own definitions (about 600 KB) into a new folder of the system's
    temporary folder each time the LV2 format is made, and removes it only when the format is
    destroyed, so every crashed scanner child and every crashed engine left one behind. The engine
    makes its formats, and each scanner child runs, with the temporary folder pointing into a
    scratch folder. Scratch folders are "tembrel-plugin-scratch/PID-N" in the system's temporary
    folder. */
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    const juce::File& getFolder() const noexcept    { return folder; }

    /** A new, empty folder inside this one. */
    juce::File createChildFolder (const juce::String& prefix);

    /** Where every process's scratch folders are. */
    static juce::File getRoot();

    /** Removes the scratch folders of processes that no longer run. */
    static void removeThoseOfEndedProcesses();

    /** Calls the function with the temporary folder (TMPDIR) pointing at the given folder, and
        restores it afterwards. */
    static void withTemporaryFolder (const juce::File&, const std::function<void()>&);

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};

} // namespace daw
