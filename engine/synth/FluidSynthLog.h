#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** Where FluidSynth's log messages go.

    FluidSynth logs from whichever thread calls it, the audio and render threads included, where
    nothing may be printed or written to a file. Its warnings, notes and debug output are dropped
    (the synthesiser reports what matters itself); its errors and panics are queued without locking
    or allocating and written to the JUCE logger later, on the thread that calls
    writePendingLines (the synthesisers' log timer on the message thread). */
namespace FluidSynthLog
{
    /** Installs the routing; idempotent, any thread. */
    void install();

    /** Queues one line; never locks or allocates. When the queue is full the line is counted and
        dropped. Any thread. */
    void push (int level, const char* message) noexcept;

    /** Writes the queued lines to the JUCE logger, oldest first, followed by a count of the lines
        that were dropped, if any. One thread at a time. */
    void writePendingLines();

    /** How many lines wait. */
    int getNumPendingLines() noexcept;

    static constexpr int capacity = 64;
    static constexpr int maxLineLength = 240;
}

} // namespace daw
