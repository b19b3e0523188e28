#pragma once

namespace tembrel::test
{

/** Counts the heap allocations (the malloc family, and so operator new and every C library that
    uses malloc) made by the calling thread while it lives. Works by replacing malloc in the test
    executable, so it is a library of its own (tembrel_allocation_counter) that only tests which
    check the audio thread link. Nesting is not supported. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    int getNumAllocations() const noexcept      { return numAllocations; }

private:
    int numAllocations = 0;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};

} // namespace tembrel::test
