#pragma once

#include "daw/devices/DeviceManager.h"
#include "support/TestAudioDeviceType.h"

#include <gtest/gtest.h>

namespace devicetests
{
    /** Makes the "Test" device type available to the manager and opens its device with the given
        input and output channel counts. Returns the device, or null when it could not be opened. */
    daw::TestAudioIODevice* openTestDevice (juce::AudioDeviceManager&, int numInputs, int numOutputs,
                                            double sampleRate = 48000.0, int blockSize = 256);

    /** Lets pending asynchronous messages (change broadcasts) run. */
    void pumpMessages (int milliseconds = 20);

    /** A client that flags (or unflags) the audio thread for the allocation and lock counters.
        Registered before and after the clients under test, it brackets everything they do. */
    struct AudioThreadFlagClient : public daw::AudioCallbackClient
    {
        explicit AudioThreadFlagClient (bool on) : turnOn (on) {}
        void prepareToPlay (double, int) override {}
        void released() override {}
        void processBlock (const float* const*, int, float* const*, int, int) noexcept override;
        const bool turnOn;
    };

    /** A client that adds a constant to every output sample and counts its calls. */
    struct ConstantClient : public daw::AudioCallbackClient
    {
        explicit ConstantClient (float v) : value (v) {}

        void prepareToPlay (double sr, int bs) override   { preparedRate = sr; preparedBlockSize = bs; ++numPrepared; }
        void released() override                          { ++numReleased; }
        void processBlock (const float* const*, int, float* const* outputs, int numOutputs,
                           int numSamples) noexcept override
        {
            for (int ch = 0; ch < numOutputs; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    outputs[ch][i] += value;

            ++numBlocks;
        }

        float value;
        double preparedRate = 0;
        int preparedBlockSize = 0;
        int numPrepared = 0, numReleased = 0;
        std::atomic<int> numBlocks { 0 };
    };
}
