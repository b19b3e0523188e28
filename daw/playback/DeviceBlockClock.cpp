#include "daw/playback/DeviceBlockClock.h"

#include <cmath>

namespace daw
{

double DeviceBlockClock::beginBlock (double now, int numSamples, double sampleRate) noexcept
{
    if (numSamples <= 0 || sampleRate <= 0)
        return now;

    const double nominalPeriod = numSamples / sampleRate;
    double error = now - nextBlockTime;

    const bool sameSetup = locked && numSamples == lastNumSamples && sampleRate == lastSampleRate;
    const bool steady = sameSetup && steadyBlocks >= blocksToLock;
    const bool outlier = std::abs (error) > 0.5 * nominalPeriod;
    const double periodsLate = steady ? std::round (error / filteredPeriod) : 0.0;

    if (steady && outlier && error > 0 && periodsLate <= maxSkippedBlocks)
    {
        // A block that made the device skip the next cycle came at least most of a period late,
        // and the block after it is late by whole periods; two blocks that merely woke late in a
        // row are not taken for that.
        const bool skipped = numLateInARow > 0 && lastLateError > 0.75 * nominalPeriod
                              && error > 0.75 * nominalPeriod;

        if (! skipped && numLateInARow < maxLateInARow)
        {
            // The audio thread woke late (a loaded machine): the block still stands for the period
            // the device's pace puts it in, and the reading says nothing about that pace.
            ++numLateInARow;
            lastLateError = error;
            const double blockTime = nextBlockTime;
            nextBlockTime += filteredPeriod;
            return blockTime - nominalPeriod;
        }

        if (skipped)
        {
            // The device skipped cycles (a late block makes a JACK server skip the next one), and
            // this block stands for the period it is played in.
            nextBlockTime += periodsLate * filteredPeriod;
            error = now - nextBlockTime;
        }
    }

    if (! sameSetup || (outlier && std::abs (now - nextBlockTime) > 0.5 * nominalPeriod))
    {
        // A new device setup, or a block early, or later than the device's pace can explain (the
        // device stopped, restarted or is not paced in real time): start again from this block.
        locked = true;
        numLateInARow = 0;
        steadyBlocks = 0;
        lastNumSamples = numSamples;
        lastSampleRate = sampleRate;
        filteredPeriod = nominalPeriod;
        nextBlockTime = now + nominalPeriod;
        return -1.0;
    }

    numLateInARow = 0;

    // Threads wake late by a varying amount, never early: a reading earlier than predicted shows
    // the prediction is late, one later than predicted may only be the load. Late readings are
    // heeded up to a small step, so that the clock follows the earliest wake-ups and a loaded
    // machine's wake-ups do not move it.
    error = std::min (error, maxLateStep * nominalPeriod);

    constexpr double twoPi = 6.283185307179586;
    const double omega = twoPi * bandwidthHz * nominalPeriod;
    const double b = std::sqrt (2.0) * omega;
    const double c = omega * omega;

    const double blockTime = nextBlockTime;
    nextBlockTime += b * error + filteredPeriod;
    filteredPeriod += c * error;

    if (steadyBlocks < blocksToLock)
    {
        ++steadyBlocks;
        return -1.0;
    }

    return blockTime - nominalPeriod;
}

} // namespace daw
