#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** A long job (such as a render) that reports how far it has got. Whoever runs it calls runJob()
    until it returns jobHasFinished, or stops early after signalJobShouldExit(). */
class ThreadPoolJobWithProgress : public juce::ThreadPoolJob
{
public:
    explicit ThreadPoolJobWithProgress (const juce::String& name) : juce::ThreadPoolJob (name) {}

    /** 0 to 1; may be read from another thread while the job runs. */
    virtual float getCurrentTaskProgress() = 0;
};

} // namespace daw
