#pragma once

#include "daw/AudioCallbackClient.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace daw
{

/** Carries an insert plugin's audio to device output channels and the device's input channels
    back, as a client of the device callback.

    The insert plugin pushes its send and pulls its return on the graph's thread; the device
    callback takes the send out to the outputs and stores the inputs as the return. Both ways go
    through lock-free FIFOs of a few blocks, so the return comes back about a block late; when the
    device does not run, the send is dropped and the return is silence. A channel index of -1
    means "not connected": nothing goes out, silence comes back. */
class InsertDeviceLink : public AudioCallbackClient
{
public:
    InsertDeviceLink();
    ~InsertDeviceLink() override;

    /** Message thread. The first channel of the stereo pair on each side, or -1. */
    void setChannels (int firstOutputChannel, int firstInputChannel);

    /** Graph thread. */
    void pushSend (const juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept;
    /** Graph thread: replaces the samples by the return, silence where none has arrived. */
    void pullReturn (juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept;

    // AudioCallbackClient
    void prepareToPlay (double sampleRate, int maxBlockSize) override;
    void processBlock (const float* const* inputs, int numInputChannels,
                       float* const* outputs, int numOutputChannels, int numSamples) noexcept override;
    void released() override;

    static constexpr int capacity = 16384;

private:
    struct Fifo
    {
        juce::AbstractFifo fifo { capacity };
        juce::AudioBuffer<float> buffer { 2, capacity };
    };

    Fifo send, ret;
    std::atomic<int> outputChannel { -1 }, inputChannel { -1 };

    JUCE_DECLARE_NON_COPYABLE (InsertDeviceLink)
};

} // namespace daw
