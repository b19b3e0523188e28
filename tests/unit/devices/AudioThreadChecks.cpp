/*
 * Counts heap allocations, deletions and mutex locks made by any thread whose thread-local flag is
 * set, by replacing the global operator new and delete and pthread_mutex_lock and trylock for the
 * whole test executable. Threads without the flag pass straight through to malloc, free or the
 * real lock functions. The flag is set by setCurrentThreadIsAudio or a ScopedAudioThread; get
 * reads the three shared atomic counters and reset zeroes them. Each wrapper counts first and then
 * forwards.
 */
#include "AudioThreadChecks.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
    // Per thread, so only work done on a flagged thread is counted, while the counters themselves
    // are shared atomics.
    thread_local bool isAudioThread = false;
    std::atomic<long> allocationCount { 0 };
    std::atomic<long> lockCount { 0 };
    std::atomic<long> deletionCount { 0 };

    void release (void* p) noexcept
    {
        if (isAudioThread && p != nullptr)
            ++deletionCount;

        std::free (p);
    }

    void* allocate (std::size_t size)
    {
        if (isAudioThread)
            ++allocationCount;

        // A zero-byte request asks malloc for one byte, so new still returns a distinct non-null
        // pointer.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

namespace audiothreadchecks
{
    Counts get()                             { return { allocationCount.load(), lockCount.load(), deletionCount.load() }; }
    void reset()                             { allocationCount = 0; lockCount = 0; deletionCount = 0; }
    void setCurrentThreadIsAudio (bool b)    { isAudioThread = b; }
    ScopedAudioThread::ScopedAudioThread()   { isAudioThread = true; }
    ScopedAudioThread::~ScopedAudioThread()  { isAudioThread = false; }
}

void* operator new (std::size_t size)                { return allocate (size); }
void* operator new[] (std::size_t size)              { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (isAudioThread)
        ++allocationCount;

    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
void operator delete (void* p) noexcept                          { release (p); }
void operator delete[] (void* p) noexcept                        { release (p); }
void operator delete (void* p, std::size_t) noexcept             { release (p); }
void operator delete[] (void* p, std::size_t) noexcept           { release (p); }

// The real functions are found once through the dynamic linker; the wrappers count and forward.
namespace
{
    using MutexFunction = int (*) (pthread_mutex_t*);

    MutexFunction findNext (const char* name)
    {
        // RTLD_NEXT finds the next definition after this one in lookup order, so the wrappers
        // below forward to the library's real function and not to themselves.
        return reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
    }
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    // Looked up once, on the first call, and kept in a function-local static.
    static const MutexFunction next = findNext ("pthread_mutex_lock");

    if (isAudioThread)
        ++lockCount;

    return next (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    static const MutexFunction next = findNext ("pthread_mutex_trylock");

    if (isAudioThread)
        ++lockCount;

    return next (m);
}
