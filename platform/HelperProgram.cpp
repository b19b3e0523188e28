/*
 * Runs another program with arguments and collects what it writes to standard output, up to a byte
 * limit, while its standard error goes to /dev/null. The loop polls the pipe and the child without
 * blocking, with pauses growing from 1 to 10 ms, until the child exits, the timeout passes or
 * shouldStop returns true. In the last two cases the child is killed with SIGKILL and reaped, and
 * the outcome tells which happened.
 */
#include "platform/HelperProgram.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace
{
    /** Reads what the child has written so far, without waiting. */
    void drainOutput (int fd, std::string& output, size_t maxBytes)
    {
        // A read returning 0 (end of output) or -1 (nothing more for now on the non-blocking pipe)
        // ends the drain.
        char buffer[4096];

        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));

            if (got <= 0)
                return;

            // Bytes past maxBytes are still read and dropped, so a talkative child never blocks on
            // a full pipe.
            if (output.size() < maxBytes)
                output.append (buffer, std::min ((size_t) got, maxBytes - output.size()));
        }
    }
}

HelperProgram::Outcome HelperProgram::run (const juce::File& program, const juce::StringArray& arguments,
                                           int timeoutMs, size_t maxOutputBytes,
                                           const std::function<bool()>& shouldStop)
{
    Outcome outcome;

    // argv points into these strings, so they must outlive posix_spawn.
    std::vector<std::string> argumentTexts { program.getFullPathName().toStdString() };

    for (auto& a : arguments)
        argumentTexts.push_back (a.toStdString());

    std::vector<char*> argv;

    for (auto& a : argumentTexts)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);

    int pipeEnds[2];

    // O_CLOEXEC keeps both ends out of the child; only the dup2 copy onto its standard output
    // stays open there.
    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return outcome;

    // Read without blocking, so that a child stuck in a library call is still killed in time.
    ::fcntl (pipeEnds[0], F_SETFL, O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    // What libraries in the child say on standard error (decoders, libjack, plugins) is theirs,
    // not the engine's log.
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // argv[0] is the full path, so no search of PATH takes place.
    const auto spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    if (spawned != 0)
    {
        ::close (pipeEnds[0]);
        return outcome;
    }

    // From here every exit path reaps the child, so no zombie is left behind.
    outcome.started = true;
    const auto startMs = juce::Time::getMillisecondCounter();
    int pauseMs = 1;

    for (;;)
    {
        drainOutput (pipeEnds[0], outcome.output, maxOutputBytes);

        int status = 0;
        const auto done = waitpid (pid, &status, WNOHANG);

        if (done == pid)
        {
            drainOutput (pipeEnds[0], outcome.output, maxOutputBytes);
            // A child ended by a signal counts as not exited, with exit code -1.
            outcome.exited = WIFEXITED (status);
            outcome.exitCode = outcome.exited ? WEXITSTATUS (status) : -1;
            break;
        }

        outcome.cancelled = shouldStop != nullptr && shouldStop();

        // The unsigned counter difference is taken before the cast, so a wrap of the millisecond
        // counter still gives the elapsed time; a failed waitpid also ends the wait.
        if (done < 0 || outcome.cancelled || (int) (juce::Time::getMillisecondCounter() - startMs) >= timeoutMs)
        {
            outcome.timedOut = done >= 0 && ! outcome.cancelled;
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            break;
        }

        // Short children (most) are seen at once; long ones cost few wake-ups.
        juce::Thread::sleep (pauseMs);
        // Pauses run 1, 2, 4, 8, 10, 10 ms and so on.
        pauseMs = juce::jmin (pauseMs * 2, 10);
    }

    ::close (pipeEnds[0]);
    return outcome;
}

juce::File HelperProgram::besideExecutable (const juce::String& name)
{
    // Example: a name of "tool" beside /opt/app/bin/daw gives /opt/app/bin/tool, whether or not
    // that file exists.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
}
