#pragma once

#include <juce_core/juce_core.h>

/** Collects every line written through juce::Logger while it exists. */
class LogCapture : private juce::Logger
{
public:
    LogCapture()                    { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override          { juce::Logger::setCurrentLogger (nullptr); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override   { lines.add (message); }
};
