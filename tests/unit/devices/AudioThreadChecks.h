#pragma once

#include <atomic>

/** Counts heap allocations, deletions and mutex locks made by a thread while it is flagged as the audio
    thread. The test executable replaces operator new and pthread_mutex_lock to do the counting. */
namespace audiothreadchecks
{
    struct Counts
    {
        long allocations = 0;
        long locks = 0;
        long deletions = 0;
    };

    Counts get();
    void reset();

    /** Flags the calling thread for as long as it lives. */
    struct ScopedAudioThread
    {
        ScopedAudioThread();
        ~ScopedAudioThread();
    };

    void setCurrentThreadIsAudio (bool);
}
