#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** Where FluidSynth's log messages go.

    FluidSynth logs from whichever thread calls it, the audio and render threads included, where
    nothing may be printed or written to a file. Its warnings, notes and debug output are dropped
    (the synthesiser reports what matters itself); its errors and panics are queued without locking
    or allocating and written to the JUCE logger later, on the thread that calls
    writePendingLines (the synthesisers' log timer on the message thread).

    A synthesiser in trouble can fail on every block, so everything written here (the queued
    lines and the synthesisers' own lines, writeRepeatedLine) shares one budget: a burst of
    burstLines, then linesPerSecond. What the budget or a full queue drops is counted and reported
    as one line at most every droppedReportSeconds. */
namespace FluidSynthLog
{
    /** Installs the routing; idempotent, any thread. */
    void install();

    /** Queues one line; never locks or allocates. When the queue is full the line is counted and
        dropped. Any thread. */
    void push (int level, const char* message) noexcept;

    /** Writes the queued lines to the JUCE logger, oldest first, as far as the budget allows,
        followed by a count of the lines that were dropped, if any and if none was reported in the
        last droppedReportSeconds. One thread at a time. */
    void writePendingLines();

    /** Writes a line of the synthesiser's own count times, within the same budget (the rest are
        counted as dropped). The thread that calls writePendingLines. */
    void writeRepeatedLine (const juce::String& line, int count);

    /** Makes the whole burst available again and forgets when dropped lines were last reported
        (for tests). The thread that calls writePendingLines. */
    void resetBudget();

    /** How many lines wait. */
    int getNumPendingLines() noexcept;

    static constexpr int capacity = 64;
    static constexpr int maxLineLength = 240;
    static constexpr int burstLines = 100;
    static constexpr double linesPerSecond = 2.0;
    static constexpr double droppedReportSeconds = 10.0;
}

} // namespace daw
