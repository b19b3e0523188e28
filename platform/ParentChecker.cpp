/*
 * Watches another process from a background thread and calls a callback once that process has
 * ended. The constructor chooses how to watch: a descriptor from pidfd_open, else a signal-0 check
 * when the process is found, else nothing. When nothing can watch, the failure is logged and run
 * returns at once. Otherwise run checks every intervalMs and calls the callback at most once, then
 * returns. The destructor stops the thread before closing the descriptor, so no check polls a
 * closed one.
 */
#include "platform/ParentChecker.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    int openProcessDescriptor (juce::uint32 processId)
    {
       #ifdef SYS_pidfd_open
        // On failure the call returns -1 and sets errno, which the constructor reads right after
        // this returns.
        return (int) ::syscall (SYS_pidfd_open, (pid_t) processId, 0);
       #else
        errno = ENOSYS;
        return -1;
       #endif
    }

    bool processExists (juce::uint32 processId)
    {
        // EPERM means it exists but belongs to someone else.
        return ::kill ((pid_t) processId, 0) == 0 || errno == EPERM;
    }
}

ParentChecker::ParentChecker (juce::uint32 id, int interval, std::function<void()> onEnded)
    : juce::Thread ("ParentChecker"),
      processId (id),
      intervalMs (interval),
      onParentEnded (std::move (onEnded))
{
    if (! onParentEnded)
        onParentEnded = [] { juce::JUCEApplicationBase::quit(); };

    int error = 0;

    // A process id that does not fit pid_t names no process.
    if (processId == 0 || processId > (juce::uint32) std::numeric_limits<pid_t>::max())
    {
        error = ESRCH;
    }
    else
    {
        processDescriptor = openProcessDescriptor (processId);

        // Only ENOSYS leads to the signal check; any other error, or ENOSYS with no such process,
        // is logged, the latter as ESRCH.
        if (processDescriptor >= 0)
            method = Method::processDescriptor;
        else if (errno == ENOSYS && processExists (processId))
            method = Method::signalCheck;
        else
            error = (errno == ENOSYS ? ESRCH : errno);
    }

    if (method == Method::none)
        juce::Logger::writeToLog (juce::String::formatted ("Could not get process %zu, error %d", (size_t) processId, error));
}

ParentChecker::~ParentChecker()
{
    stopThread (intervalMs + 1000);

    if (processDescriptor >= 0)
        ::close (processDescriptor);
}

bool ParentChecker::parentHasEnded() const
{
    if (method == Method::processDescriptor)
    {
        pollfd item { processDescriptor, POLLIN, 0 };
        // A timeout of 0 makes poll report at once instead of blocking the watch thread.
        auto result = ::poll (&item, 1, 0);

        // Readable means the process has exited; a failed poll counts like an ended parent.
        return result != 0 && ! (result < 0 && errno == EINTR);
    }

    return ! processExists (processId);
}

void ParentChecker::run()
{
    if (method == Method::none)
        return;

    while (! threadShouldExit())
    {
        if (parentHasEnded())
        {
            juce::Logger::writeToLog (juce::String::formatted ("juce::Process parent (%zu) seems to have terminated, quitting", (size_t) processId));
            onParentEnded();
            return;
        }

        wait (intervalMs);
    }
}
