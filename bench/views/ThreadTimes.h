#pragma once

#include <sys/types.h>

namespace tembrel::bench
{

/** Processor time (user plus system) that one thread of a process has used so far, in seconds,
    from /proc; negative when it cannot be read. The main thread's id is the process id. */
double threadCpuSeconds (pid_t pid, pid_t tid);

/** The same for the whole process, all threads together. */
double processCpuSeconds (pid_t pid);

} // namespace tembrel::bench
