#pragma once

#include <juce_core/juce_core.h>

/** The one clock of the "time" notifications and of injected MIDI time stamps: seconds of the
    high-resolution counter since the system started. */
inline double engineClockSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}
