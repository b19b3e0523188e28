#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** Asks whether a JACK server can be reached, from a short-lived child process
    (tembrel-jack-probe beside the executable), so that libjack faults while other JACK servers
    start or stop on the machine cannot take this process down.

    A probe that reports "no server" is believed at once; a probe that crashes or does not answer
    in time is tried again after a growing pause, a few times. Message thread or any other thread;
    the call blocks for the probe's run time (a few milliseconds when the server answers). A
    server reached within the last half second is not probed again. */
class JackServerProbe
{
public:
    enum class Outcome
    {
        serverRunning,   // the probe connected and listed the ports
        noServer,        // the probe ran cleanly and found no server
        probeFailed,     // the probe crashed or hung on every try
        probeMissing     // there is no probe program to run
    };

    static Outcome probe();

    /** The devices a reached server offers, as JUCE's JACK type names them: clients with output
        ports are input devices, clients with input ports output devices, in the server's order. */
    struct Listing
    {
        juce::StringArray inputNames, outputNames;
    };

    /** As probe(); when the server runs, `listing` gets its devices, read by the child process, so
        that listing them never takes libjack into this process. */
    static Outcome probe (Listing& listing);

    /** The probe program; overridable for tests. */
    static juce::File getProbeProgram();
    static void setProbeProgram (const juce::File&);

    static const char* describe (Outcome);
};

} // namespace daw
