/*
 * Provides an audio device that tests drive by hand, and a device type that lists and creates such
 * devices from specs. open records the active channels, rate and block size and sizes the scratch
 * buffers. start attaches a callback. Each processBlock copies the input into scratch, runs the
 * callback on one block and copies its output back. process cuts a longer buffer into blocks.
 * close and the destructor detach the callback.
 */
#include "support/TestAudioDeviceType.h"

namespace daw
{

TestAudioIODevice::TestAudioIODevice (const juce::String& deviceName, int ins, int outs)
    : juce::AudioIODevice (deviceName, "Test"), numInputs (ins), numOutputs (outs)
{
}

TestAudioIODevice::~TestAudioIODevice()
{
    // Detaches any callback, which is told it stopped before the device goes away.
    close();
}

juce::StringArray TestAudioIODevice::getOutputChannelNames()
{
    juce::StringArray names;

    for (int i = 0; i < numOutputs; ++i)
        names.add ("Test Output " + juce::String (i + 1));

    return names;
}

juce::StringArray TestAudioIODevice::getInputChannelNames()
{
    juce::StringArray names;

    for (int i = 0; i < numInputs; ++i)
        names.add ("Test Input " + juce::String (i + 1));

    return names;
}

juce::Array<double> TestAudioIODevice::getAvailableSampleRates()
{
    return { 44100.0, 48000.0, 96000.0 };
}

juce::Array<int> TestAudioIODevice::getAvailableBufferSizes()
{
    return { 16, 32, 64, 128, 256, 480, 512, 1024, 2048 };
}

juce::String TestAudioIODevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                      double newSampleRate, int newBufferSize)
{
    close();

    activeInputs = inputChannels;
    // Clears the requested bits at and above the channel count: with 2 inputs and bits 0 to 3 set,
    // 2 bits from bit 2 are cleared, keeping 0 and 1. With no bits set the length is 0.
    activeInputs.setRange (numInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - numInputs), false);
    activeOutputs = outputChannels;
    activeOutputs.setRange (numOutputs, juce::jmax (0, activeOutputs.getHighestBit() + 1 - numOutputs), false);

    // Non-positive rates and sizes fall back to 48000 Hz and the default buffer size.
    sampleRate = newSampleRate > 0 ? newSampleRate : 48000.0;
    bufferSize = newBufferSize > 0 ? newBufferSize : getDefaultBufferSize();

    // Scratch space for the callback is made here, so driving a block never allocates.
    inputScratch.setSize (juce::jmax (1, activeInputs.countNumberOfSetBits()), bufferSize);
    outputScratch.setSize (juce::jmax (1, activeOutputs.countNumberOfSetBits()), bufferSize);
    opened = true;
    return {};
}

void TestAudioIODevice::close()
{
    stop();
    opened = false;
}

void TestAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Ignored when the device is closed, the callback is null, or it is already attached.
    if (! opened || newCallback == nullptr || callback == newCallback)
        return;

    stop();
    // The new callback is prepared before it becomes the one that processBlock drives.
    newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
}

void TestAudioIODevice::stop()
{
    // The callback is cleared before it is told, so a second stop does nothing.
    if (auto* old = std::exchange (callback, nullptr))
        old->audioDeviceStopped();
}

bool TestAudioIODevice::processBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    // Returns false until a callback has been started.
    if (callback == nullptr)
        return false;

    const int numIn = activeInputs.countNumberOfSetBits();
    const int numOut = activeOutputs.countNumberOfSetBits();

    for (int ch = 0; ch < numIn; ++ch)
    {
        if (ch < input.getNumChannels())
            inputScratch.copyFrom (ch, 0, input, ch, 0, juce::jmin (bufferSize, input.getNumSamples()));

        // Channels the input lacks stay silent, and a short input is padded with zeros up to the
        // block size.
        if (ch >= input.getNumChannels() || input.getNumSamples() < bufferSize)
        {
            const int from = ch < input.getNumChannels() ? input.getNumSamples() : 0;
            inputScratch.clear (ch, from, bufferSize - from);
        }
    }

    // Cleared so that the callback starts from silence on every channel.
    outputScratch.clear();
    callback->audioDeviceIOCallbackWithContext (inputScratch.getArrayOfReadPointers(), numIn,
                                                outputScratch.getArrayOfWritePointers(), numOut,
                                                bufferSize, {});

    // Output too small for the block is left untouched, yet the block still counts as processed.
    if (output.getNumChannels() >= numOut && output.getNumSamples() >= bufferSize)
        for (int ch = 0; ch < numOut; ++ch)
            output.copyFrom (ch, 0, outputScratch, ch, 0, bufferSize);

    return true;
}

bool TestAudioIODevice::processBlock()
{
    // Empty buffers: every input channel is silent and the output is thrown away.
    juce::AudioBuffer<float> silence, discard;
    return processBlock (silence, discard);
}

bool TestAudioIODevice::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                 int numSamples)
{
    // At least one output channel, so output and blockOut are never sized to zero channels.
    const int numOut = juce::jmax (1, activeOutputs.countNumberOfSetBits());
    const int numIn = juce::jmax (1, input.getNumChannels());
    output.setSize (numOut, numSamples);
    output.clear();

    juce::AudioBuffer<float> blockIn (numIn, bufferSize), blockOut (numOut, bufferSize);

    // With 1000 samples and blocks of 480, blocks start at 0, 480 and 960; the last gets 40 input
    // samples padded with zeros, and only 40 output samples are kept.
    for (int done = 0; done < numSamples; done += bufferSize)
    {
        blockIn.clear();

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
        {
            // Clamped so that samples past the input's end stay zero.
            const int available = juce::jlimit (0, bufferSize, input.getNumSamples() - done);

            if (available > 0)
                blockIn.copyFrom (ch, 0, input, ch, done, available);
        }

        if (! processBlock (blockIn, blockOut))
            return false;

        const int toCopy = juce::jmin (bufferSize, numSamples - done);

        for (int ch = 0; ch < numOut; ++ch)
            output.copyFrom (ch, done, blockOut, ch, 0, toCopy);
    }

    return true;
}

//==============================================================================
TestAudioIODeviceType::TestAudioIODeviceType (juce::Array<DeviceSpec> devices)
    : juce::AudioIODeviceType ("Test"), specs (std::move (devices))
{
}

juce::StringArray TestAudioIODeviceType::getDeviceNames (bool) const
{
    juce::StringArray names;

    for (auto& spec : specs)
        names.add (spec.name);

    return names;
}

int TestAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    if (device == nullptr)
        return -1;

    // Matched by name, so two specs sharing a name share the first index.
    return getDeviceNames (true).indexOf (device->getName());
}

juce::AudioIODevice* TestAudioIODeviceType::createDevice (const juce::String& outputDeviceName,
                                                          const juce::String& inputDeviceName)
{
    // The output name is preferred, and when both names are empty the first spec is used.
    const auto& wanted = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    // A spec marked failsToOpen yields no device; otherwise the caller owns the new device.
    for (auto& spec : specs)
        if (spec.name == wanted || wanted.isEmpty())
            return spec.failsToOpen ? nullptr : new TestAudioIODevice (spec.name, spec.numInputs, spec.numOutputs);

    return nullptr;
}

} // namespace daw
