/*
 * Replaces the malloc family and the pthread mutex lock calls in the test executable. Each
 * replacement bumps a per-thread counter when one is active, then forwards to glibc or to the next
 * definition the dynamic linker finds. ScopedAllocationCounter points the thread-local pointers at
 * its own fields and clears them when it is destroyed. So only calls made on the constructing
 * thread during its lifetime are counted.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>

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
    // Constant-initialised, so reading them never allocates.
    thread_local int* activeCount = nullptr;
    // Null means no counter is active on this thread, and the replacements then only forward.
    thread_local int* activeLockCount = nullptr;

    inline void countOne() noexcept
    {
        if (activeCount != nullptr)
            ++*activeCount;
    }

    using MutexFunction = int (*) (pthread_mutex_t*);

    /** The C library's own lock call, found through the dynamic linker on first use. */
    MutexFunction next (const char* name)
    {
        // RTLD_NEXT finds the definition after this one in lookup order, so the call does not come
        // back to the replacement.
        return reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
    }

    inline void countLock() noexcept
    {
        if (activeLockCount != nullptr)
            ++*activeLockCount;
    }
}

extern "C"
{
    void* malloc (size_t size)                  { countOne(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size)        { countOne(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t size)        { countOne(); return __libc_realloc (p, size); }
    // Freeing is not counted.
    void free (void* p)                         { __libc_free (p); }
    void* memalign (size_t alignment, size_t size)      { countOne(); return __libc_memalign (alignment, size); }
    // aligned_alloc is served by memalign and is counted once, like the others.
    void* aligned_alloc (size_t alignment, size_t size) { countOne(); return __libc_memalign (alignment, size); }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        // Looked up once, on the first lock made from any thread, through a function-local static.
        static const MutexFunction lock = next ("pthread_mutex_lock");
        countLock();
        return lock (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        static const MutexFunction tryLock = next ("pthread_mutex_trylock");
        countLock();
        return tryLock (m);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countOne();
        auto* p = __libc_memalign (alignment, size);

        // On failure this returns ENOMEM and leaves result untouched, since posix_memalign reports
        // errors through its return value.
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
    // From here on, this thread's allocations and locks land in this object's fields.
    activeCount = &numAllocations;
    activeLockCount = &numLocks;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    activeCount = nullptr;
    activeLockCount = nullptr;
}

} // namespace tembrel::test
