/*
 * Holds the aux mix for one block. prepare sizes every bus and forces a full clear; clear then
 * empties only the buses marked as written. addToBus sums a send into a bus and marks it, and
 * addBusTo mixes a marked bus into a return's buffer. The written flags let clear skip buses
 * nobody touched and let addBusTo skip buses no send reached.
 */
#include "daw/plugins/AuxBusBuffers.h"

namespace daw
{

void AuxBusBuffers::prepare (int maxBlockSize)
{
    for (auto& b : buses)
        b.setSize (numChannels, maxBlockSize);

    preparedSize = maxBlockSize;
    // Marking every bus as written makes the clear below zero all of them, not just the ones used
    // before the resize.
    written.fill (true);
    clear (maxBlockSize);
}

void AuxBusBuffers::clear (int numSamples) noexcept
{
    // Clamped to the prepared size, which is the length of every bus buffer.
    numSamples = juce::jmin (numSamples, preparedSize);

    for (int i = 0; i < numBuses; ++i)
    {
        if (written[(size_t) i])
            buses[(size_t) i].clear (0, numSamples);

        written[(size_t) i] = false;
    }
}

void AuxBusBuffers::addToBus (int busNum, const juce::AudioBuffer<float>& source, int startSample, int numSamples,
                              float gain) noexcept
{
    if (! isValidBus (busNum) || source.getNumChannels() == 0)
        return;

    numSamples = juce::jmin (numSamples, preparedSize);
    auto& bus = buses[(size_t) busNum];

    for (int ch = 0; ch < numChannels; ++ch)
        bus.addFrom (ch, 0, source, juce::jmin (ch, source.getNumChannels() - 1), startSample, numSamples, gain);

    written[(size_t) busNum] = true;
}

void AuxBusBuffers::addBusTo (int busNum, juce::AudioBuffer<float>& dest, int startSample, int numSamples) const noexcept
{
    if (! isValidBus (busNum) || ! written[(size_t) busNum])
        return;

    numSamples = juce::jmin (numSamples, preparedSize);

    // Only as many channels as both the bus (2) and dest have, so a mono dest gets only the bus's
    // left channel.
    for (int ch = 0; ch < juce::jmin (numChannels, dest.getNumChannels()); ++ch)
        dest.addFrom (ch, startSample, buses[(size_t) busNum], ch, 0, numSamples);
}

} // namespace daw
