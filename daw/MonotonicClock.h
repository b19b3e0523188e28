#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace daw
{

/** Seconds of the system's monotonic high-resolution counter. Live MIDI is stamped with it where it
    arrives, and the audio callback reads it at the start of every block, so both sides of the live
    MIDI path measure time with one clock. Cheap enough for the audio thread (no lock, no call into
    the kernel beyond clock_gettime). */
inline double monotonicSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

/** The arrival time of a message: its own time stamp when that is a plausible reading of the
    monotonic clock taken a moment ago (injected messages are stamped where the request came in,
    MIDI input messages by the input thread), otherwise now. */
inline double arrivalTimeOf (const juce::MidiMessage& message, double now) noexcept
{
    constexpr double maxPlausibleAge = 1.0;
    const auto stamp = message.getTimeStamp();
    return (stamp <= now && stamp >= now - maxPlausibleAge) ? stamp : now;
}

} // namespace daw
