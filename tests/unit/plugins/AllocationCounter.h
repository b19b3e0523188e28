#pragma once

namespace daw::test
{

/** Counts heap allocations made by the calling thread while an instance is alive: operator new
    (every form) and, for code linked statically into the test, malloc, calloc and realloc. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    int getCount() const;
};

} // namespace daw::test
