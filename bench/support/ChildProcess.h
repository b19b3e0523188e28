#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tembrel::bench
{

/** A program started as a child process with its standard output on a pipe, so that a benchmark
    can wait for the line that says it is ready. A child still running when this goes is killed and
    reaped, so that a failed run never leaves an engine holding the ports. */
class ChildProcess
{
public:
    /** Starts args[0] with the arguments; exits the benchmark when it cannot. A non-empty `home`
        replaces HOME, which keeps the engine's data folder out of the user's; `discardErrors` sends
        the child's standard error to /dev/null so that it does not mix with the figures. */
    explicit ChildProcess (std::vector<std::string> args, const std::string& home = {}, bool discardErrors = false);
    ~ChildProcess();

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    /** Reads the child's output up to a line beginning with `start`; false when it ends first. */
    bool waitForLine (const char* start);

    /** Reads the next line of the child's output (without its line end); false at its end. */
    bool readLine (std::string& line);

    /** Lets the child end by itself (after a quit request) instead of being killed. */
    void waitForExit();

    /** Sends the signal and reaps the child; its output can still be read to its end. */
    void stop (int signal);

    pid_t getPid() const    { return pid; }

private:
    pid_t pid = -1;
    FILE* output = nullptr;
};

} // namespace tembrel::bench
