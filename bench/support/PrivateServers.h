#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace tembrel::bench
{

/** A private X server on a display number taken from the process id, set as DISPLAY for the
    engines the benchmark starts. */
std::unique_ptr<ChildProcess> startXvfb();

/** A JACK dummy server (48 kHz, 512 frames) under a name made of `purpose` and the process id,
    set as JACK_DEFAULT_SERVER, so that the engines the benchmark starts play through it with
    their audio device open. Exits the benchmark when the server does not answer. */
std::unique_ptr<ChildProcess> startJack (const std::string& purpose);

/** Lets a child end on SIGTERM (so that jackd gives back its registry entry) and reaps it. */
void terminate (std::unique_ptr<ChildProcess>& child);

} // namespace tembrel::bench
