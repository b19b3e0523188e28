#pragma once

#include <juce_core/juce_core.h>

/** Collects the lines written through juce::Logger while it lives. Lines may arrive from any
    thread (a watch thread, the responder), so they are kept under a lock. */
class LogCapture : private juce::Logger
{
public:
    LogCapture()            { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override  { juce::Logger::setCurrentLogger (nullptr); }

    juce::StringArray getLines() const
    {
        const juce::ScopedLock sl (lock);
        return lines;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

    juce::CriticalSection lock;
    juce::StringArray lines;
};
