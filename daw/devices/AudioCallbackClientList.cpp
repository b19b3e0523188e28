#include "daw/devices/AudioCallbackClientList.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <thread>

namespace daw
{

AudioCallbackClientList::AudioCallbackClientList()
{
    for (auto& slot : slots)
        slot.store (nullptr);
}

bool AudioCallbackClientList::add (AudioCallbackClient* client)
{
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

    // An odd counter means the audio thread is inside a block and may have read the client before
    // its slot was cleared; any change of the counter means that block is over.
    const auto counterAtRemoval = blockCounter.load();

    if ((counterAtRemoval & 1u) != 0)
        while (blockCounter.load() == counterAtRemoval)
            std::this_thread::yield();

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
    blockCounter.fetch_add (1);

    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (outputs[channel] != nullptr)
            std::memset (outputs[channel], 0, sizeof (float) * (size_t) juce::jmax (0, numSamples));

    for (auto& slot : slots)
        if (auto* client = slot.load())
            client->processBlock (inputs, numInputChannels, outputs, numOutputChannels, numSamples);

    blockCounter.fetch_add (1);
}

} // namespace daw
