/*
 * A job runs on its own TaskRunner thread while the caller's message loop keeps turning; the
 * runner lives on the caller's stack, so leaving runJobWhileDispatching is what stops the job and
 * joins its thread.
 */
#include "engine/render/TaskRunner.h"

namespace
{
    constexpr int exitWaitMs = 10000;
    constexpr juce::int64 progressIntervalMs = 500;
    constexpr int dispatchSliceMs = 10;
}

TaskRunner::TaskRunner (daw::ThreadPoolJobWithProgress& jobToRun)
    : juce::Thread (jobToRun.getJobName()), job (jobToRun)
{
}

TaskRunner::~TaskRunner()
{
    job.signalJobShouldExit();

    if (! waitForThreadToExit (exitWaitMs))
        juce::Logger::writeToLog ("TaskRunner: " + getThreadName() + " still running after 10 s, waiting on");

    // stopThread also raises threadShouldExit, and -1 makes it wait without a time limit.
    stopThread (-1);
}

void TaskRunner::run()
{
    // Any result other than jobNeedsRunningAgain, a finished job included, ends the thread.
    while (! threadShouldExit())
        if (job.runJob() != juce::ThreadPoolJob::jobNeedsRunningAgain)
            return;
}

bool runJobWhileDispatching (daw::ThreadPoolJobWithProgress& job,
                             const std::function<void (float)>& reportProgress,
                             const std::function<void()>& reportEnd)
{
    TaskRunner runner (job);
    runner.startThread();

    auto last = juce::Time::currentTimeMillis();
    bool quitting = false;

    while (runner.isThreadRunning())
    {
        if (juce::Time::currentTimeMillis() > last + progressIntervalMs)
        {
            reportProgress (job.getCurrentTaskProgress());
            last = juce::Time::currentTimeMillis();
        }

        // False means the message loop is quitting; the job may still be running and is stopped by
        // the runner's destructor.
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (dispatchSliceMs))
        {
            quitting = true;
            break;
        }
    }

    reportEnd();
    return ! quitting;
}
