#include "daw/devices/JackServerProbe.h"

#include <atomic>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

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

    enum class Attempt { running, noServer, died };

    Attempt runOnce (const juce::File& program)
    {
        const auto path = program.getFullPathName().toStdString();
        char* const argv[] = { const_cast<char*> (path.c_str()), nullptr };
        pid_t pid = 0;

        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            return Attempt::died;

        // Polled rather than waited for, so that a probe stuck inside libjack is killed in time.
        for (int waitedMs = 0;; waitedMs += 2)
        {
            int status = 0;
            const auto done = waitpid (pid, &status, WNOHANG);

            if (done == pid)
            {
                if (! WIFEXITED (status))
                    return Attempt::died;

                const auto code = WEXITSTATUS (status);
                return code == probeConnectedExitCode ? Attempt::running
                     : code == 1                      ? Attempt::noServer
                                                      : Attempt::died;
            }

            if (done < 0 || waitedMs >= probeTimeoutMs)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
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
    const auto program = getProbeProgram();

    if (! program.existsAsFile())
        return Outcome::probeMissing;

    const auto reachedAt = lastReachedAt.load();

    if (reachedAt != 0 && juce::Time::getMillisecondCounter() - reachedAt < trustReachedServerMs)
        return Outcome::serverRunning;

    int pauseMs = firstPauseMs;

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        switch (runOnce (program))
        {
            case Attempt::running:
                lastReachedAt.store (juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()));
                return Outcome::serverRunning;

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
