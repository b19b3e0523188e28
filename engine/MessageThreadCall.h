#pragma once

#include "protocol/ErrorCodes.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

/** Thrown to a caller whose work could not run on the message thread because shut-down has begun
    (or there is no message thread). The work has not run. */
class MessageThreadUnavailable : public std::runtime_error
{
public:
    MessageThreadUnavailable() : std::runtime_error (errorText (ErrorCode::shuttingDown)) {}
};

/** Runs work on the JUCE message thread and blocks the caller until it has run.

    On the message thread itself the work runs at once. From any other thread it is posted to the
    message queue and the caller waits without a time-out, except that shut-down releases it: once
    beginShutdown() has been called, work that has not started yet is abandoned and its caller gets
    MessageThreadUnavailable, so a thread that waits here can always be joined even after the
    message loop has stopped. Work that is already running is waited for.

    An exception thrown by the work is handed back to the caller and rethrown there. */
class MessageThreadCaller
{
public:
    MessageThreadCaller();
    ~MessageThreadCaller();

    /** The caller used by the engine's operations. */
    static MessageThreadCaller& getInstance();

    void call (const std::function<void()>& work);

    /** Refuses new work and releases every caller still waiting for the message thread. */
    void beginShutdown();
    bool isShuttingDown() const;

    /** How long a caller watches for its work to finish before it sleeps until woken. */
    static constexpr int spinMicroseconds = 100;

private:
    struct Gate;
    struct Job;
    std::shared_ptr<Gate> gate;

    static void waitBriefly (const Job&);
};

/** Runs work on the message thread through the engine's caller, blocks until it has run and
    returns what it returns. */
template <typename Work>
auto callOnMessageThread (Work&& work) -> std::invoke_result_t<Work&>
{
    using Result = std::invoke_result_t<Work&>;

    if constexpr (std::is_void_v<Result>)
    {
        MessageThreadCaller::getInstance().call ([&work] { work(); });
    }
    else
    {
        std::optional<Result> result;
        MessageThreadCaller::getInstance().call ([&work, &result] { result.emplace (work()); });
        return std::move (*result);
    }
}
