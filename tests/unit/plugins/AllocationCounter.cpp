/*
 * Counts the heap allocations each thread makes by replacing every global operator new and delete
 * and by supplying the __wrap_ functions for malloc, calloc and realloc. Each allocating path
 * calls noteAllocation, which adds to a thread_local count only while a thread_local flag is
 * raised. ScopedAllocationCounter's constructor zeroes the count and raises the flag, its
 * destructor lowers it, and getCount reads it. The replacement news take memory from malloc or
 * aligned_alloc and every delete gives it back with free, so the two sides stay paired. Frees are
 * never counted.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Both variables are per thread, so allocations made on other threads never reach a counter.
    thread_local bool counting = false;
    thread_local int count = 0;

    // Marked noexcept because the nothrow forms of new call it too.
    void noteAllocation() noexcept
    {
        if (counting)
            ++count;
    }

    void* allocate (std::size_t size)
    {
        noteAllocation();

        // A request for zero bytes asks malloc for one, so a zero-size new gets a real block
        // instead of a null that would be thrown as bad_alloc.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();
        const auto align = static_cast<std::size_t> (alignment);

        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 100 bytes at alignment 64 gives ((100 + 63) / 64) × 64 = 128.
        if (auto* p = std::aligned_alloc (align, ((size + align - 1) / align) * align))
            return p;

        throw std::bad_alloc();
    }
}

namespace daw::test
{
    ScopedAllocationCounter::ScopedAllocationCounter()   { count = 0; counting = true; }
    ScopedAllocationCounter::~ScopedAllocationCounter()  { counting = false; }
    int ScopedAllocationCounter::getCount() const        { return count; }
}

void* operator new (std::size_t size)                                        { return allocate (size); }
void* operator new[] (std::size_t size)                                      { return allocate (size); }
// The nothrow forms hand back malloc's null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept        { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept      { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a)                    { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                  { return allocateAligned (size, a); }
// Every delete form ends in free, which matches both malloc and aligned_alloc above.
void operator delete (void* p) noexcept                                      { std::free (p); }
void operator delete[] (void* p) noexcept                                    { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                         { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                       { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                  { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept       { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept     { std::free (p); }

// The linker routes malloc, calloc and realloc of statically linked code (our libraries, JUCE's
// HeapBlock) through these wrappers (-Wl,--wrap=...).
extern "C"
{
    void* __real_malloc (std::size_t);
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);

    // Each wrapper counts the call, including a realloc of an existing block, then forwards its
    // arguments unchanged.
    void* __wrap_malloc (std::size_t size)                     { noteAllocation(); return __real_malloc (size); }
    void* __wrap_calloc (std::size_t n, std::size_t size)      { noteAllocation(); return __real_calloc (n, size); }
    void* __wrap_realloc (void* p, std::size_t size)           { noteAllocation(); return __real_realloc (p, size); }
}
