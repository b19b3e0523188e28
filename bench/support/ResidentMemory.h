#pragma once

#include <sys/types.h>

namespace tembrel::bench
{

/** Resident memory of a process in MB, from its status file; 0 when it cannot be read. */
double residentMegabytes (pid_t pid);

/** The part of the resident memory that is shared memory (RssShmem), in MB: an audio server's
    segments mapped into the process, for example. 0 when it cannot be read. */
double sharedResidentMegabytes (pid_t pid);

} // namespace tembrel::bench
