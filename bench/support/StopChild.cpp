/*
 * Signals a single child and blocks until it has been reaped.
 */
#include "StopChild.h"

#include <csignal>
#include <sys/wait.h>

namespace tembrel::bench
{

void stopChild (pid_t pid, int signal)
{
    if (pid <= 0)
        return;

    ::kill (pid, signal);
    ::waitpid (pid, nullptr, 0);
}

} // namespace tembrel::bench
