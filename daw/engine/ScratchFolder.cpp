/*
 * Gives each owner its own folder under a shared root in the system temporary folder, named by
 * process id and a counter, and deletes it when the owner goes. Folders of processes that have
 * died are swept away at start. TMPDIR can be pointed somewhere else for the length of one call.
 */
#include "daw/engine/ScratchFolder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace daw
{

namespace
{
    // Read once, before anything here points TMPDIR elsewhere.
    const juce::File& systemTemporaryFolder()
    {
        static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
        return folder;
    }

    bool processRuns (int pid)
    {
        // Signal 0 only probes. Success, or EPERM (the process exists but belongs to someone
        // else), both mean it still runs. A pid of 0 or below never counts.
        return pid > 0 && (::kill (pid, 0) == 0 || errno == EPERM);
    }

    std::atomic<int> folderCounter { 0 };
}

juce::File ScratchFolder::getRoot()
{
    return systemTemporaryFolder().getChildFile ("tembrel-plugin-scratch");
}

ScratchFolder::ScratchFolder()
    : folder (getRoot().getChildFile (juce::String ((int) ::getpid()) + "-" + juce::String (++folderCounter)))
{
    // Deleting first clears any folder left by an earlier process that had the same id and
    // counter.
    folder.deleteRecursively();
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

juce::File ScratchFolder::createChildFolder (const juce::String& prefix)
{
    // The folder is recreated if it is missing, so a child can always be made.
    folder.createDirectory();
    auto child = folder.getNonexistentChildFile (prefix + "-" + juce::String (++folderCounter), {}, false);
    child.createDirectory();
    return child;
}

void ScratchFolder::removeThoseOfEndedProcesses()
{
    for (const auto& entry : juce::RangedDirectoryIterator (getRoot(), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        const auto pid = name.upToFirstOccurrenceOf ("-", false, false);

        // Only names that are digits up to the first dash count: "4120-3" gives pid 4120. Other
        // entries in the root are left alone.
        if (pid.containsOnly ("0123456789") && pid.isNotEmpty() && ! processRuns (pid.getIntValue()))
            entry.getFile().deleteRecursively();
    }
}

void ScratchFolder::withTemporaryFolder (const juce::File& temporary, const std::function<void()>& fn)
{
    // Reads the cached system folder while TMPDIR still has its own value.
    systemTemporaryFolder();
    const char* previous = std::getenv ("TMPDIR");
    // The text is copied, because the pointer from getenv may not survive the setenv below.
    const std::string saved = previous != nullptr ? previous : "";

    ::setenv ("TMPDIR", temporary.getFullPathName().toRawUTF8(), 1);
    fn();

    // A TMPDIR that was unset is unset again, not set to an empty value.
    if (previous != nullptr)
        ::setenv ("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv ("TMPDIR");
}

} // namespace daw
