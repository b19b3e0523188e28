#pragma once

#include <juce_core/juce_core.h>

/** A socket of the control server could not be bound, so the engine cannot be driven: logs the
    line and quits the application with exit code 3 (nothing more when no application runs). */
void quitAfterBindFailure (const juce::String& logLine);
