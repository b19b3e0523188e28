/*
 * Runs the probe program as a child process and turns its exit code and printed lines into an
 * Outcome and a device Listing. probe() first hands out the listing cached during the half second
 * after the server was last reached. Otherwise it runs the child up to four times, pausing longer
 * after each attempt that neither connected nor found no server. lastReachedAt and lastListing are
 * shared by every thread that probes: the atomic timestamp decides whether the cache is used, and
 * listingLock guards the copy of the listing.
 */
#include "daw/devices/JackServerProbe.h"

#include "platform/HelperProgram.h"

#include <atomic>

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

    // A line "in NAME" adds an input device and "out NAME" an output device, with the prefix and
    // its space cut off, so "out system" gives "system"; any other line is ignored.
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
        const auto outcome = HelperProgram::run (program, {}, probeTimeoutMs);

        // A child that did not exit counts as died, so it is tried again.
        if (! outcome.exited)
            return Attempt::died;

        if (outcome.exitCode == probeConnectedExitCode)
        {
            listing = parseListing (outcome.output);
            return Attempt::running;
        }

        // Exit code 1 is the only clean "no server"; every other code is handled like a crash.
        return outcome.exitCode == 1 ? Attempt::noServer : Attempt::died;
    }
}

juce::File JackServerProbe::getProbeProgram()
{
    {
        const juce::ScopedLock sl (programLock);

        // An empty File means no override has been set.
        if (programOverride != juce::File())
            return programOverride;
    }

    return HelperProgram::besideExecutable ("tembrel-jack-probe");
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

    // The subtraction is unsigned, so it stays right when the counter wraps. With reachedAt at
    // 1000 and the counter at 1300, 300 < 500, so the cached listing is returned and no child
    // runs.
    if (reachedAt != 0 && juce::Time::getMillisecondCounter() - reachedAt < trustReachedServerMs)
    {
        const juce::ScopedLock sl (listingLock);
        listing = lastListing;
        return Outcome::serverRunning;
    }

    // The pauses are 50, 100, 200 and 400 ms; the last is slept after the fourth attempt, before
    // giving up.
    int pauseMs = firstPauseMs;

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        // listing is written only on a running attempt, so on any other outcome the caller's
        // listing keeps what it had.
        switch (runOnce (program, listing))
        {
            case Attempt::running:
            {
                const juce::ScopedLock sl (listingLock);
                lastListing = listing;
                // Stored as at least 1, because 0 means no server has been reached.
                lastReachedAt.store (juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()));
                return Outcome::serverRunning;
            }

            case Attempt::noServer:
                // A clean "no server" also ends the trust window, so the next probe runs a child.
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

    // Reached only for a value outside the enum.
    return "";
}

} // namespace daw
