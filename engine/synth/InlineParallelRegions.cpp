#include "InlineParallelRegions.h"

#include <atomic>
#include <dlfcn.h>

namespace
{
    thread_local bool runInline = false;
    std::atomic<long> numInlineRegions { 0 };

    using ParallelFunction = void (*) (void (*) (void*), void*, unsigned, unsigned);

    /** libgomp's own entry point, found once on the first region a thread hands on (never on a
        thread that runs its regions inline). Null when no OpenMP runtime is loaded. */
    ParallelFunction libgompParallel()
    {
        static const auto function = reinterpret_cast<ParallelFunction> (dlvsym (RTLD_NEXT, "GOMP_parallel", "GOMP_4.0"));
        return function;
    }
}

/* The compiler turns "#pragma omp parallel" into a call of this function with the region's body;
   defined in the program, it is the one the dynamic linker binds FluidSynth's regions to. */
extern "C" __attribute__ ((visibility ("default")))
void GOMP_parallel (void (*body) (void*), void* data, unsigned numThreads, unsigned flags)
{
    if (! runInline)
    {
        if (auto* handOn = libgompParallel())
        {
            handOn (body, data, numThreads, flags);
            return;
        }
    }
    else
    {
        numInlineRegions.fetch_add (1, std::memory_order_relaxed);
    }

    body (data);
}

namespace daw::InlineParallelRegions
{

ScopedInline::ScopedInline() noexcept : previous (runInline)
{
    runInline = true;
}

ScopedInline::~ScopedInline()
{
    runInline = previous;
}

long getNumInlineRegions() noexcept
{
    return numInlineRegions.load (std::memory_order_relaxed);
}

} // namespace daw::InlineParallelRegions
