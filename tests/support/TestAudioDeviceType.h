#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace daw
{

/** An audio device with no real-time thread of its own: whoever owns it (a test) drives the callback
    one block at a time, choosing the input samples and collecting the output. Playback and recording
    become exact and fast to check. */
class TestAudioIODevice : public juce::AudioIODevice
{
public:
    TestAudioIODevice (const juce::String& deviceName, int numInputChannels, int numOutputChannels);
    ~TestAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override                 { return 512; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override                              { return opened; }
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override;
    bool isPlaying() override                           { return callback != nullptr; }
    juce::String getLastError() override                { return {}; }

    int getCurrentBufferSizeSamples() override          { return bufferSize; }
    double getCurrentSampleRate() override              { return sampleRate; }
    int getCurrentBitDepth() override                   { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override  { return activeInputs; }
    int getOutputLatencyInSamples() override            { return outputLatency; }
    int getInputLatencyInSamples() override             { return inputLatency; }

    /** The latencies the device reports (0 by default); nothing is delayed by them. */
    void setLatencies (int inputSamples, int outputSamples)   { inputLatency = inputSamples; outputLatency = outputSamples; }

    /** Runs one callback of the current block size. The input buffer holds one channel per active
        input channel (missing channels read silence); the output gets one channel per active output
        channel. Returns false when the device is not started. */
    bool processBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);

    /** Runs one callback with silent input and discards the output. */
    bool processBlock();

    /** Runs callbacks until numSamples are processed, feeding consecutive parts of input (silence
        past its end) and appending to output, which is resized to hold them. */
    bool process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples);

private:
    const int numInputs, numOutputs;
    int inputLatency = 0, outputLatency = 0;
    bool opened = false;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::AudioBuffer<float> inputScratch, outputScratch;
};

/** The device type "Test". Each device is described by its name and channel counts. */
class TestAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    struct DeviceSpec
    {
        juce::String name;
        int numInputs = 2;
        int numOutputs = 2;
        bool failsToOpen;       // listed, but cannot be created (false when an initialiser leaves it out)
    };

    explicit TestAudioIODeviceType (juce::Array<DeviceSpec> devices = { { "Test Device", 2, 2 } });

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override   { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    juce::Array<DeviceSpec> specs;
};

} // namespace daw
