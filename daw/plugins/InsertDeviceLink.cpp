/*
 * Implements the two FIFOs between the graph and the device callback. On the graph side, pushSend
 * writes the send FIFO and pullReturn reads the return FIFO. On the device side, processBlock
 * reads the send into the output pair and writes the input pair into the return. Each side writes
 * one FIFO and reads the other. Every copy goes through the AbstractFifo's two regions, so
 * wrap-around at the end of the capacity-sized buffer is handled.
 */
#include "daw/plugins/InsertDeviceLink.h"

namespace daw
{

InsertDeviceLink::InsertDeviceLink()
{
    send.buffer.clear();
    ret.buffer.clear();
}

InsertDeviceLink::~InsertDeviceLink() = default;

void InsertDeviceLink::setChannels (int firstOutputChannel, int firstInputChannel)
{
    outputChannel = firstOutputChannel;
    inputChannel = firstInputChannel;
}

void InsertDeviceLink::pushSend (const juce::AudioBuffer<float>& source, int startSample, int numSamples) noexcept
{
    if (outputChannel.load() < 0 || source.getNumChannels() == 0)
        return;

    // Writes only as much as fits. When the device callback stops draining, the FIFO fills and the
    // rest of the send is dropped rather than waited for.
    const auto scope = send.fifo.write (juce::jmin (numSamples, send.fifo.getFreeSpace()));
    int done = 0;

    for (auto [start, size] : { std::pair (scope.startIndex1, scope.blockSize1), std::pair (scope.startIndex2, scope.blockSize2) })
    {
        for (int ch = 0; ch < 2; ++ch)
            send.buffer.copyFrom (ch, start, source, juce::jmin (ch, source.getNumChannels() - 1), startSample + done, size);

        // done moves through the source, so the second region carries on where the first stopped.
        // For example, 100 samples with 30 free before the wrap copy source samples 0..29, then
        // 30..99.
        done += size;
    }
}

void InsertDeviceLink::pullReturn (juce::AudioBuffer<float>& dest, int startSample, int numSamples) noexcept
{
    // Clearing the whole range first leaves silence wherever the FIFO has too little ready, such
    // as before the device has returned anything.
    dest.clear (startSample, numSamples);

    const auto scope = ret.fifo.read (juce::jmin (numSamples, ret.fifo.getNumReady()));
    int done = 0;

    for (auto [start, size] : { std::pair (scope.startIndex1, scope.blockSize1), std::pair (scope.startIndex2, scope.blockSize2) })
    {
        for (int ch = 0; ch < juce::jmin (2, dest.getNumChannels()); ++ch)
            dest.copyFrom (ch, startSample + done, ret.buffer, ch, start, size);

        done += size;
    }
}

// Drops anything still queued when the device is prepared, so old send or return audio is not
// played after a restart.
void InsertDeviceLink::prepareToPlay (double, int)
{
    send.fifo.reset();
    ret.fifo.reset();
}

void InsertDeviceLink::released()
{
}

void InsertDeviceLink::processBlock (const float* const* inputs, int numInputChannels,
                                     float* const* outputs, int numOutputChannels, int numSamples) noexcept
{
    // Out: what the graph sent, added to the output pair.
    {
        const int first = outputChannel.load();
        // Reads only what the graph has pushed. If it pushed less than a block, the rest of the
        // outputs keep what they already held.
        const auto scope = send.fifo.read (juce::jmin (numSamples, send.fifo.getNumReady()));
        int done = 0;

        for (auto [start, size] : { std::pair (scope.startIndex1, scope.blockSize1), std::pair (scope.startIndex2, scope.blockSize2) })
        {
            for (int ch = 0; ch < 2; ++ch)
                if (first >= 0 && first + ch < numOutputChannels && outputs[first + ch] != nullptr)
                    juce::FloatVectorOperations::add (outputs[first + ch] + done, send.buffer.getReadPointer (ch, start), size);

            done += size;
        }
    }

    // Back: the input pair, for the graph to play (a single input channel feeds both sides).
    {
        const int first = inputChannel.load();

        // With no input connected nothing is written, so pullReturn finds nothing ready and gives
        // silence.
        if (first < 0 || first >= numInputChannels)
            return;

        const auto scope = ret.fifo.write (juce::jmin (numSamples, ret.fifo.getFreeSpace()));
        int done = 0;

        for (auto [start, size] : { std::pair (scope.startIndex1, scope.blockSize1), std::pair (scope.startIndex2, scope.blockSize2) })
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                // The index is held to the last input channel, so a pair starting at the device's
                // last input uses that channel for both sides.
                const auto* in = inputs[juce::jmin (first + ch, numInputChannels - 1)];

                if (in != nullptr)
                    juce::FloatVectorOperations::copy (ret.buffer.getWritePointer (ch, start), in + done, size);
                else
                    juce::FloatVectorOperations::clear (ret.buffer.getWritePointer (ch, start), size);
            }

            done += size;
        }
    }
}

} // namespace daw
