/*
 * Runs each libjack call on a detached thread that shares a CallState with the caller, then waits
 * on its condition variable for at most the limit. A call that overruns is marked abandoned and
 * raises the process-wide stuck count. While that count is above zero, every later call is refused
 * at once. When the thread finally finishes, it sees the abandoned flag under the lock and lowers
 * the count again.
 */
#include "daw/devices/BoundedJackCall.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace daw
{

namespace
{
    // Number of abandoned calls whose threads have not returned yet; any value above zero makes
    // run() refuse.
    std::atomic<int> stuckCalls { 0 };
    // Zero means defaultLimitMs applies; setLimitMs clamps negative limits to zero.
    std::atomic<int> limitOverrideMs { 0 };

    /** Shared by the caller and the call's thread, so that either may be the last to let go. */
    struct CallState
    {
        std::function<void()> call;
        std::mutex lock;
        std::condition_variable finished;
        bool done = false, abandoned = false;
    };

    void runOnItsThread (std::shared_ptr<CallState> state, juce::String what)
    {
        state->call();

        // Whatever the call was given (clients, devices) goes here, on this thread: releasing it
        // may itself call into libjack.
        state->call = nullptr;

        // Done is set and abandoned is read under the same lock the waiter holds, so only one side
        // treats the call as stuck: either the waiter saw done in time, or it set abandoned before
        // this point.
        const std::lock_guard<std::mutex> sl (state->lock);
        state->done = true;

        if (state->abandoned)
        {
            stuckCalls.fetch_sub (1);
            juce::Logger::writeToLog ("JACK " + what + " returned late; JACK can be used again");
        }

        state->finished.notify_all();
    }
}

void BoundedJackCall::setLimitMs (int limitMs)
{
    limitOverrideMs.store (juce::jmax (0, limitMs));
}

bool BoundedJackCall::run (const char* what, std::function<void()> call)
{
    const int limitMs = limitOverrideMs.load() > 0 ? limitOverrideMs.load() : defaultLimitMs;

    if (isStuck())
    {
        juce::Logger::writeToLog (juce::String ("JACK ") + what + " skipped: an earlier JACK call has not returned");
        return false;
    }

    auto state = std::make_shared<CallState>();
    state->call = std::move (call);

    try
    {
        std::thread (runOnItsThread, state, juce::String (what)).detach();
    }
    catch (const std::system_error&)
    {
        juce::Logger::writeToLog (juce::String ("JACK ") + what + " skipped: no thread for it");
        return false;
    }

    std::unique_lock<std::mutex> sl (state->lock);

    if (state->finished.wait_for (sl, std::chrono::milliseconds (limitMs), [&] { return state->done; }))
        return true;

    // Still under the lock, so the call's thread later sees this flag and undoes the count.
    state->abandoned = true;
    stuckCalls.fetch_add (1);
    juce::Logger::writeToLog (juce::String ("JACK ") + what + " did not return within "
                              + juce::String (limitMs) + " ms; JACK is not used until it does");
    return false;
}

bool BoundedJackCall::isStuck()
{
    return stuckCalls.load() > 0;
}

} // namespace daw
