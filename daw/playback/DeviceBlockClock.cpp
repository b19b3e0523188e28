#include "daw/playback/DeviceBlockClock.h"

#include <cmath>

namespace daw
{

double DeviceBlockClock::beginBlock (double now, int numSamples, double sampleRate) noexcept
{
    if (numSamples <= 0 || sampleRate <= 0)
        return now;

    const double nominalPeriod = numSamples / sampleRate;
    const double error = now - nextBlockTime;

    // A new device setup, or a block more than half a period away from where the device's pace
    // puts it (the device stopped, restarted, dropped blocks or is not paced in real time): start
    // again from this block.
    if (! locked || numSamples != lastNumSamples || sampleRate != lastSampleRate
         || std::abs (error) > 0.5 * nominalPeriod)
    {
        locked = true;
        steadyBlocks = 0;
        lastNumSamples = numSamples;
        lastSampleRate = sampleRate;
        filteredPeriod = nominalPeriod;
        nextBlockTime = now + nominalPeriod;
        return -1.0;
    }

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
