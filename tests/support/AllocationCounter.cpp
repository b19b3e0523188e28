#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // Constant-initialised, so reading it never allocates.
    thread_local int* activeCount = nullptr;

    inline void countOne() noexcept
    {
        if (activeCount != nullptr)
            ++*activeCount;
    }
}

extern "C"
{
    void* malloc (size_t size)                  { countOne(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size)        { countOne(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t size)        { countOne(); return __libc_realloc (p, size); }
    void free (void* p)                         { __libc_free (p); }
    void* memalign (size_t alignment, size_t size)      { countOne(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) { countOne(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countOne();
        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }
}

namespace tembrel::test
{

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
{
    activeCount = &numAllocations;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    activeCount = nullptr;
}

} // namespace tembrel::test
