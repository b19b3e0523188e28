/*
 * Each runWork signals started; the loop in run then calls the work once and signals done, which
 * waitUntilDone waits for.
 */
#include "daw/graph/RenderHelperThread.h"

namespace daw
{

RenderHelperThread::RenderHelperThread (std::function<void()> w)
    : juce::Thread ("Render helper"), work (std::move (w))
{
    startThread();
}

RenderHelperThread::~RenderHelperThread()
{
    signalThreadShouldExit();
    // Wakes a loop blocked on started so it sees the exit request and returns.
    started.signal();
    stopThread (-1);
}

void RenderHelperThread::runWork()
{
    started.signal();
}

void RenderHelperThread::waitUntilDone()
{
    done.wait();
}

void RenderHelperThread::run()
{
    for (;;)
    {
        started.wait();

        if (threadShouldExit())
            return;

        work();
        done.signal();
    }
}

} // namespace daw
