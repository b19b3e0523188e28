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

    /** How many lines equal the text. */
    int count (const juce::String& line) const
    {
        const juce::ScopedLock sl (lock);
        int n = 0;

        for (auto& l : lines)
            if (l == line)
                ++n;

        return n;
    }

    /** The lines that start with the prefix, in order. */
    juce::StringArray startingWith (const juce::String& prefix) const
    {
        const juce::ScopedLock sl (lock);
        juce::StringArray result;

        for (auto& l : lines)
            if (l.startsWith (prefix))
                result.add (l);

        return result;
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
