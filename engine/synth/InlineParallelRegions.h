#pragma once

namespace daw
{

/** Runs FluidSynth's OpenMP parallel regions on the thread that enters them.

    FluidSynth renders its reverb and chorus inside an OpenMP parallel region. libgomp allocates a
    thread team for every region it enters with one thread, and makes the threads of a larger team
    wait for each other, so neither may happen on the audio or render thread. This file defines
    the process's GOMP_parallel (the entry point of every such region): on a thread inside a
    ScopedInlineRegions it calls the region's body right there, once, as the one thread of its own
    team; on every other thread it hands the region to libgomp as before. A region with one thread
    computes exactly what libgomp would: the body sees thread 0 of 1, and its barriers and "single"
    blocks have nobody to wait for. */
namespace InlineParallelRegions
{
    /** Marks the calling thread for as long as it lives. Never locks or allocates. */
    struct ScopedInline
    {
        ScopedInline() noexcept;
        ~ScopedInline();

        ScopedInline (const ScopedInline&) = delete;
        ScopedInline& operator= (const ScopedInline&) = delete;

    private:
        bool previous;
    };

    /** How many regions were run inline so far, on any thread (tests use it to see the
        replacement in effect). */
    long getNumInlineRegions() noexcept;
}

} // namespace daw
