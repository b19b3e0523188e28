#pragma once

namespace daw
{

/** Something the device callback renders every block: in practice a playback context.

    The device manager keeps a lock-free list of clients. prepareToPlay and released run on the
    message thread (or the device's start/stop thread) while the client is not being processed;
    processBlock runs on the audio thread and must not lock, wait or allocate. */
class AudioCallbackClient
{
public:
    virtual ~AudioCallbackClient() = default;

    virtual void prepareToPlay (double sampleRate, int maxBlockSize) = 0;

    /** Adds this client's output into the outputs (which the device manager cleared first). */
    virtual void processBlock (const float* const* inputs, int numInputChannels,
                               float* const* outputs, int numOutputChannels,
                               int numSamples) noexcept = 0;

    virtual void released() = 0;
};

} // namespace daw
