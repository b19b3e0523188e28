#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace daw
{

/** A thread that does one piece of a render's block beside the thread that renders, when asked:
    run() hands it the work and returns at once, waitUntilDone() returns when it has finished.
    For offline renders only: handing over and waiting lock and wait, which the audio thread
    must never do. */
class RenderHelperThread : private juce::Thread
{
public:
    /** Starts the thread; the work runs on it once per run(). */
    explicit RenderHelperThread (std::function<void()> work);
    ~RenderHelperThread() override;

    void runWork();
    void waitUntilDone();

private:
    std::function<void()> work;
    juce::WaitableEvent started, done;

    void run() override;
};

} // namespace daw
