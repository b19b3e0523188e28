#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

/** Runs one of the engine's small helper programs (built beside its executable) as a child
    process, so that a library that crashes or hangs inside the helper costs only that process.

    The child's standard output is collected through a pipe read without blocking (its standard
    error goes to /dev/null), and the child is polled rather than waited for, so that a child stuck
    in a library call is killed once its time is up. Nothing is shared with the child but its
    arguments and that pipe. Safe to call from any thread, several at once. */
struct HelperProgram
{
    struct Outcome
    {
        bool started = false;    // false: the program could not be started at all
        bool exited = false;     // false: it died on a signal or was killed at the time limit
        bool timedOut = false;   // it was killed at the time limit
        bool cancelled = false;  // it was killed because shouldStop said so
        int exitCode = -1;       // valid when exited
        std::string output;      // what it wrote to its standard output
    };

    /** Runs the program with the arguments (argv[0] is the program's path) and waits at most
        timeoutMs for it to end, killing it then, or as soon as shouldStop (asked while waiting)
        returns true. Output past maxOutputBytes is dropped. */
    static Outcome run (const juce::File& program, const juce::StringArray& arguments, int timeoutMs,
                        size_t maxOutputBytes = 1 << 16, const std::function<bool()>& shouldStop = {});

    /** The helper of that name beside the running executable. */
    static juce::File besideExecutable (const juce::String& name);
};
