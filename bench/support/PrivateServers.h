#pragma once

#include "ChildProcess.h"

#include <zmq.hpp>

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

/** The engine program with its audio device open: a private Xvfb and JACK dummy server, and a
    scratch folder of its own as HOME and TMPDIR that holds its log ("engine.log"). The
    constructor returns once the engine takes requests (it exits the benchmark when the engine
    does not start); the destructor stops the servers and deletes the folder, after quit() has let
    the engine end. */
class EngineWithDevice
{
public:
    EngineWithDevice (const std::string& binary, const std::string& purpose);
    ~EngineWithDevice();

    /** Sends "quit" and waits until the engine has ended. */
    void quit (zmq::socket_t& requester);

    pid_t getPid() const    { return engine->getPid(); }

    std::string home;

private:
    std::unique_ptr<ChildProcess> xvfb, jackd, engine;
};

} // namespace tembrel::bench
