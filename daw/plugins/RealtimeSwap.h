#pragma once

#include <atomic>
#include <memory>

namespace daw
{

/** Hands immutable objects (a connection table, a set of loaded sounds) from the message thread to
    the audio thread without locks, and gets the replaced ones back to the message thread to be
    deleted there.

    publish() runs on the message thread; current() on the audio thread. The audio thread takes a
    new object only once the message thread has collected the one replaced before, so nothing is
    ever deleted on the audio thread. install() sets the object directly while nothing renders. */
template <typename T>
class RealtimeSwap
{
public:
    RealtimeSwap() = default;

    ~RealtimeSwap()
    {
        delete pending.exchange (nullptr);
        delete retired.exchange (nullptr);
        delete live;
    }

    /** Message thread. The object reaches the audio thread at its next current(). */
    void publish (std::unique_ptr<T> newObject)
    {
        delete retired.exchange (nullptr);
        delete pending.exchange (newObject.release());
    }

    /** Only while no block renders (construction, initialise). */
    void install (std::unique_ptr<T> newObject)
    {
        delete pending.exchange (nullptr);
        delete retired.exchange (nullptr);
        delete live;
        live = newObject.release();
    }

    /** Only while no block renders: makes the newest published object the live one and deletes
        the ones it replaces. */
    void settle()
    {
        delete retired.exchange (nullptr);

        if (auto* next = pending.exchange (nullptr))
        {
            delete live;
            live = next;
        }
    }

    /** Message thread: deletes an object the audio thread has finished with. */
    void collectGarbage()                             { delete retired.exchange (nullptr); }

    /** Message thread: true when nothing waits to be taken by the audio thread or deleted. */
    bool isSettled() const noexcept                   { return pending.load() == nullptr && retired.load() == nullptr; }

    /** Audio thread: the newest object it may use (null until one was published); switched is
        set when this call replaced the previous one. */
    T* current (bool* switched = nullptr) noexcept
    {
        if (switched != nullptr)
            *switched = false;

        if (retired.load (std::memory_order_acquire) == nullptr)
        {
            if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
            {
                retired.store (live, std::memory_order_release);
                live = next;

                if (switched != nullptr)
                    *switched = true;
            }
        }

        return live;
    }

private:
    std::atomic<T*> pending { nullptr }, retired { nullptr };
    T* live = nullptr;
};

} // namespace daw
