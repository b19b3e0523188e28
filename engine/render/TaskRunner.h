#pragma once

#include "daw/daw.h"

#include <juce_events/juce_events.h>

#include <functional>

/** Runs one job on a thread of its own: runJob() again and again until the job has finished or
    the thread is asked to exit. Destroying the runner tells the job to stop and waits for the
    thread, first up to 10 s (logging when that is not enough), then for as long as it takes. */
class TaskRunner : public juce::Thread
{
public:
    explicit TaskRunner (daw::ThreadPoolJobWithProgress& jobToRun);
    ~TaskRunner() override;

    void run() override;

private:
    daw::ThreadPoolJobWithProgress& job;

    JUCE_DECLARE_NON_COPYABLE (TaskRunner)
};

/** Runs the job on a TaskRunner while the calling (message) thread keeps dispatching its own
    messages in slices of 10 ms, so timers and marshalled calls are served during the job. Every
    time more than 500 ms have passed since the start or the last report, reportProgress gets the
    job's progress (0 to 1). The loop ends when the job has finished, or at once when the message
    loop is quitting; reportEnd is then called, before the job is told to stop and its thread
    is waited for. Returns false when the message loop was quitting. */
bool runJobWhileDispatching (daw::ThreadPoolJobWithProgress& job,
                             const std::function<void (float progress)>& reportProgress,
                             const std::function<void()>& reportEnd);
