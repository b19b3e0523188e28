#include "engine/MessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct MessageThreadCaller::Gate
{
    std::mutex lock;
    std::condition_variable changed;
    bool shuttingDown = false;
};

/** One posted call. It is shared by the waiting caller and the queued message, because either may
    outlive the other: an abandoned job's message can still be delivered (and must then do nothing)
    after its caller has gone. */
struct MessageThreadCaller::Job
{
    enum class State { waiting, running, finished, abandoned };

    std::shared_ptr<Gate> gate;
    const std::function<void()>* work = nullptr;  // only read while state is waiting -> running
    State state = State::waiting;
    std::exception_ptr error;
    std::atomic<bool> finished { false };   // mirrors state == finished, read without the lock

    void runOnMessageThread()
    {
        {
            std::lock_guard<std::mutex> l (gate->lock);

            if (state != State::waiting)
                return;

            state = State::running;
        }

        try
        {
            (*work)();
        }
        catch (...)
        {
            error = std::current_exception();
        }

        {
            std::lock_guard<std::mutex> l (gate->lock);
            state = State::finished;
            finished.store (true, std::memory_order_release);
        }

        gate->changed.notify_all();
    }
};

MessageThreadCaller::MessageThreadCaller() : gate (std::make_shared<Gate>()) {}
MessageThreadCaller::~MessageThreadCaller() { beginShutdown(); }

MessageThreadCaller& MessageThreadCaller::getInstance()
{
    static MessageThreadCaller instance;
    return instance;
}

void MessageThreadCaller::call (const std::function<void()>& work)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        work();
        return;
    }

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || isShuttingDown())
        throw MessageThreadUnavailable();

    auto job = std::make_shared<Job>();
    job->gate = gate;
    job->work = &work;

    if (! juce::MessageManager::callAsync ([job] { job->runOnMessageThread(); }))
        throw MessageThreadUnavailable();

    waitBriefly (*job);

    std::unique_lock<std::mutex> l (gate->lock);

    gate->changed.wait (l, [&]
    {
        return job->state == Job::State::finished
            || (gate->shuttingDown && job->state == Job::State::waiting);
    });

    if (job->state != Job::State::finished)
    {
        job->state = Job::State::abandoned;
        throw MessageThreadUnavailable();
    }

    if (job->error != nullptr)
        std::rethrow_exception (job->error);
}

void MessageThreadCaller::waitBriefly (const Job& job)
{
    // Most work is done within a few tens of microseconds. Watching for it that long spares the
    // caller being put to sleep and woken again by the scheduler, which costs about as much as the
    // work itself; longer work is waited for on the condition variable as before.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::microseconds (spinMicroseconds);

    while (! job.finished.load (std::memory_order_acquire) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
}

void MessageThreadCaller::beginShutdown()
{
    {
        std::lock_guard<std::mutex> l (gate->lock);
        gate->shuttingDown = true;
    }

    gate->changed.notify_all();
}

bool MessageThreadCaller::isShuttingDown() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return gate->shuttingDown;
}
