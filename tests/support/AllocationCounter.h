#pragma once

namespace tembrel::test
{

/** Counts the heap allocations (the malloc family, and so operator new and every C library that
    uses malloc) and the mutex locks (pthread_mutex_lock and trylock, and so every JUCE or C library
    lock) made by the calling thread while it lives. Works by replacing malloc and the lock calls in
    the test executable, so it is a library of its own (tembrel_allocation_counter) that only tests
    which check the audio thread link. Nesting is not supported. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    int getNumAllocations() const noexcept      { return numAllocations; }
    int getNumLocks() const noexcept            { return numLocks; }

private:
    int numAllocations = 0;
    int numLocks = 0;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};

} // namespace tembrel::test
