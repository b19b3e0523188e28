#pragma once

#include <juce_core/juce_core.h>

/** Collects the lines written through juce::Logger while it lives. */
struct LogCapture : public juce::Logger
{
    LogCapture()   { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override  { lines.add (message); }

    juce::StringArray lines;
};
