#pragma once

#include <sys/types.h>

namespace tembrel::bench
{

/** Sends the signal to one child process and reaps it. Does nothing for a pid of 0 or below: those
    would signal a whole process group, or with -1 every process the caller may signal, which as
    root is the whole machine. */
void stopChild (pid_t pid, int signal);

} // namespace tembrel::bench
