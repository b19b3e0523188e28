#pragma once

#include <sys/types.h>

namespace tembrel::bench
{

/** Resident memory of a process in MB, from its status file; 0 when it cannot be read. */
double residentMegabytes (pid_t pid);

} // namespace tembrel::bench
