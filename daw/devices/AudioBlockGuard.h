#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace daw
{

/** Lets the message thread wait until the audio thread has left the block it is in, without the
    audio thread ever waiting: the audio thread bumps a counter on entering and leaving each block
    (odd while inside), and the waiting side watches for any change once it sees an odd value.

    Typical use: take an object out of the audio thread's reach (clear an atomic pointer), then
    waitForBlockToEnd(), then delete or reuse it. */
class AudioBlockGuard
{
public:
    void enterBlock() noexcept      { counter.fetch_add (1); }
    void exitBlock() noexcept       { counter.fetch_add (1); }

    struct ScopedBlock
    {
        explicit ScopedBlock (AudioBlockGuard& g) noexcept : guard (g)  { guard.enterBlock(); }
        ~ScopedBlock() noexcept                                          { guard.exitBlock(); }
        AudioBlockGuard& guard;
    };

    void waitForBlockToEnd() const noexcept
    {
        const auto seen = counter.load();

        if ((seen & 1u) != 0)
            while (counter.load() == seen)
                std::this_thread::yield();
    }

private:
    std::atomic<std::uint32_t> counter { 0 };
};

} // namespace daw
