#include "daw/devices/JackServerProbe.h"

#include <atomic>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace daw
{

namespace
{
    constexpr int maxAttempts = 4;
    constexpr int firstPauseMs = 50;
    constexpr int probeTimeoutMs = 3000;
    constexpr int probeConnectedExitCode = 17;   // as in tools/jack-probe

    juce::CriticalSection programLock;
    juce::File programOverride;

    // A probe that reached the server is trusted for a moment, so that the scans and the device
    // creation of one device change (several calls within milliseconds) cost one child process.
    constexpr juce::uint32 trustReachedServerMs = 500;
    std::atomic<juce::uint32> lastReachedAt { 0 };

    // What the last probe that reached the server listed; handed out while it is trusted.
    juce::CriticalSection listingLock;
    JackServerProbe::Listing lastListing;

    enum class Attempt { running, noServer, died };

    /** Reads what the probe has written so far, without waiting. */
    void drainOutput (int fd, std::string& output)
    {
        char buffer[4096];

        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));

            if (got <= 0)
                return;

            output.append (buffer, (size_t) got);
        }
    }

    JackServerProbe::Listing parseListing (const std::string& output)
    {
        JackServerProbe::Listing listing;

        for (auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (output.data(), (int) output.size())))
        {
            if (line.startsWith ("in "))
                listing.inputNames.add (line.substring (3));
            else if (line.startsWith ("out "))
                listing.outputNames.add (line.substring (4));
        }

        return listing;
    }

    Attempt runOnce (const juce::File& program, JackServerProbe::Listing& listing)
    {
        const auto path = program.getFullPathName().toStdString();
        char* const argv[] = { const_cast<char*> (path.c_str()), nullptr };
        pid_t pid = 0;
        int pipeEnds[2];

        if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
            return Attempt::died;

        // Read without blocking, so that a probe stuck inside libjack is still killed in time.
        ::fcntl (pipeEnds[0], F_SETFL, O_NONBLOCK);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
        const auto spawned = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy (&actions);
        ::close (pipeEnds[1]);

        if (spawned != 0)
        {
            ::close (pipeEnds[0]);
            return Attempt::died;
        }

        std::string output;

        // Polled rather than waited for, so that a probe stuck inside libjack is killed in time.
        for (int waitedMs = 0;; waitedMs += 2)
        {
            drainOutput (pipeEnds[0], output);

            int status = 0;
            const auto done = waitpid (pid, &status, WNOHANG);

            if (done == pid)
            {
                drainOutput (pipeEnds[0], output);
                ::close (pipeEnds[0]);

                if (! WIFEXITED (status))
                    return Attempt::died;

                const auto code = WEXITSTATUS (status);

                if (code == probeConnectedExitCode)
                    listing = parseListing (output);

                return code == probeConnectedExitCode ? Attempt::running
                     : code == 1                      ? Attempt::noServer
                                                      : Attempt::died;
            }

            if (done < 0 || waitedMs >= probeTimeoutMs)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
                ::close (pipeEnds[0]);
                return Attempt::died;
            }

            juce::Thread::sleep (2);
        }
    }
}

juce::File JackServerProbe::getProbeProgram()
{
    {
        const juce::ScopedLock sl (programLock);

        if (programOverride != juce::File())
            return programOverride;
    }

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("tembrel-jack-probe");
}

void JackServerProbe::setProbeProgram (const juce::File& program)
{
    const juce::ScopedLock sl (programLock);
    programOverride = program;
}

JackServerProbe::Outcome JackServerProbe::probe()
{
    Listing unused;
    return probe (unused);
}

JackServerProbe::Outcome JackServerProbe::probe (Listing& listing)
{
    const auto program = getProbeProgram();

    if (! program.existsAsFile())
        return Outcome::probeMissing;

    const auto reachedAt = lastReachedAt.load();

    if (reachedAt != 0 && juce::Time::getMillisecondCounter() - reachedAt < trustReachedServerMs)
    {
        const juce::ScopedLock sl (listingLock);
        listing = lastListing;
        return Outcome::serverRunning;
    }

    int pauseMs = firstPauseMs;

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        switch (runOnce (program, listing))
        {
            case Attempt::running:
            {
                const juce::ScopedLock sl (listingLock);
                lastListing = listing;
                lastReachedAt.store (juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()));
                return Outcome::serverRunning;
            }

            case Attempt::noServer:
                lastReachedAt.store (0);
                return Outcome::noServer;

            case Attempt::died:     break;
        }

        juce::Logger::writeToLog ("JACK probe died, trying again in " + juce::String (pauseMs) + " ms");
        juce::Thread::sleep (pauseMs);
        pauseMs *= 2;
    }

    return Outcome::probeFailed;
}

const char* JackServerProbe::describe (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::serverRunning: return "server running";
        case Outcome::noServer:      return "no server";
        case Outcome::probeFailed:   return "probe failed";
        case Outcome::probeMissing:  return "probe program missing";
    }

    return "";
}

} // namespace daw
