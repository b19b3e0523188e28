#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** An exclusive advisory lock on a file, taken without waiting. It is held while the object
        lives, and the system releases it however the process ends (a crash or a kill included),
        so another process can tell whether the one that took it is still there. Two locks on the
        same file exclude each other within one process too. */
    class ExclusiveFileLock
    {
    public:
        /** Opens the file (creating it when missing) and tries to lock it. */
        explicit ExclusiveFileLock (const juce::File& file);
        ~ExclusiveFileLock();

        /** Whether the lock was taken. */
        bool isLocked() const noexcept     { return locked; }

    private:
        int descriptor = -1;
        bool locked = false;

        JUCE_DECLARE_NON_COPYABLE (ExclusiveFileLock)
    };
}
