#pragma once

namespace daw
{

/** Maps the device's blocks onto the monotonic clock, for placing live MIDI inside a block.

    The audio thread reads the clock at the start of every block; those readings jitter with the
    thread's wake-up, so they are smoothed by a second-order delay-locked loop that follows the
    device's real period. Block k then stands for the arrivals of the period before its (smoothed)
    start: a message that arrived a quarter of a period after the previous block started plays a
    quarter of the way into this one. Live MIDI therefore sounds exactly one block after it arrived,
    and the intervals between messages are kept to well under a millisecond whatever the block size.

    Audio thread only; no locks, no allocation. */
class DeviceBlockClock
{
public:
    /** Called at the start of each device block with the clock read then. Returns the arrival time
        that the block's first sample stands for, or a negative value while the device has not
        kept a steady pace for a few blocks: a device that calls back faster or slower than its
        period (a test device driven by hand, one that just started or stopped for a while) gets
        its live MIDI at the start of the block, as if there were no clock.

        Once the pace is steady, a block that comes late (its thread woke late) keeps the place the
        pace gives it, and a block late by whole periods right after one that came most of a
        period late is taken as the device having skipped that many cycles: neither loses the
        lock, unless blocks keep coming late. */
    double beginBlock (double now, int numSamples, double sampleRate) noexcept;

    /** Forgets the device's pace; the next block starts a new lock. */
    void reset() noexcept                       { locked = false; }

    /** Loop bandwidth in Hz: slow enough to average out wake-up jitter, fast enough to follow a
        device whose clock differs from the system's. */
    static constexpr double bandwidthHz = 1.0;

    /** Blocks that must follow each other at the device's period before the clock is trusted. */
    static constexpr int blocksToLock = 4;

    /** The most device cycles in a row that may go missing (skipped by the device, or lost to a
        late block) without the clock starting again. */
    static constexpr double maxSkippedBlocks = 4;

    /** Blocks in a row that may come late before the clock starts again. */
    static constexpr int maxLateInARow = 4;

    /** The most that a reading later than predicted moves the clock, in periods. */
    static constexpr double maxLateStep = 0.05;

private:
    bool locked = false;
    int numLateInARow = 0;         // blocks in a row that came later than half a period
    double lastLateError = 0.0;    // how late the last of them came
    int steadyBlocks = 0;
    int lastNumSamples = 0;
    double lastSampleRate = 0.0;
    double nextBlockTime = 0.0;    // predicted start of the next block
    double filteredPeriod = 0.0;   // the device's period as measured by the system clock
};

} // namespace daw
