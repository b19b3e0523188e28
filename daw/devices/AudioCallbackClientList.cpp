/*
 * Keeps a fixed set of atomic client pointers that the message thread fills and empties while the
 * audio thread walks them in process. Because each slot is atomic, the audio thread sees either a
 * client or null without taking a lock. remove waits on the block guard, so once it returns no
 * block that may have read the removed client is still running. process silences the outputs, then
 * calls each client in slot order with the same buffers.
 */
#include "daw/devices/AudioCallbackClientList.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace daw
{

AudioCallbackClientList::AudioCallbackClientList()
{
    for (auto& slot : slots)
        slot.store (nullptr);
}

bool AudioCallbackClientList::add (AudioCallbackClient* client)
{
    // Null and duplicates are refused; false is also returned when every slot is taken.
    if (client == nullptr || contains (client))
        return false;

    for (auto& slot : slots)
    {
        if (slot.load() == nullptr)
        {
            slot.store (client);
            return true;
        }
    }

    return false;
}

bool AudioCallbackClientList::remove (AudioCallbackClient* client)
{
    bool found = false;

    // Clears every slot that holds the client, though add never stores one twice.
    for (auto& slot : slots)
    {
        if (client != nullptr && slot.load() == client)
        {
            slot.store (nullptr);
            found = true;
        }
    }

    if (! found)
        return false;

    // The audio thread may have read the client before its slot was cleared.
    blockGuard.waitForBlockToEnd();
    return true;
}

bool AudioCallbackClientList::contains (AudioCallbackClient* client) const
{
    for (auto& slot : slots)
        if (slot.load() == client)
            return true;

    return false;
}

int AudioCallbackClientList::size() const
{
    int n = 0;

    for (auto& slot : slots)
        if (slot.load() != nullptr)
            ++n;

    return n;
}

void AudioCallbackClientList::prepareAll (double sampleRate, int blockSize)
{
    for (auto& slot : slots)
        if (auto* client = slot.load())
            client->prepareToPlay (sampleRate, blockSize);
}

void AudioCallbackClientList::releaseAll()
{
    for (auto& slot : slots)
        if (auto* client = slot.load())
            client->released();
}

void AudioCallbackClientList::process (const float* const* inputs, int numInputChannels,
                                       float* const* outputs, int numOutputChannels,
                                       int numSamples) noexcept
{
    // Marks the block as running for its whole length, so remove can wait for it to end.
    const AudioBlockGuard::ScopedBlock inBlock (blockGuard);

    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (outputs[channel] != nullptr)
            std::memset (outputs[channel], 0, sizeof (float) * (size_t) juce::jmax (0, numSamples));

    for (auto& slot : slots)
        if (auto* client = slot.load())
            client->processBlock (inputs, numInputChannels, outputs, numOutputChannels, numSamples);
}

} // namespace daw
