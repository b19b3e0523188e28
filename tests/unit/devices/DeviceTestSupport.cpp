/*
 * Test helpers for device tests: opening a device of the "Test" type with chosen channel counts, a
 * client that sets or clears the audio-thread flag used by the allocation and lock counters, and a
 * way to run pending messages.
 */
#include "DeviceTestSupport.h"
#include "AudioThreadChecks.h"

namespace devicetests
{

daw::TestAudioIODevice* openTestDevice (juce::AudioDeviceManager& manager, int numInputs, int numOutputs,
                                        double sampleRate, int blockSize)
{
    // The device name is built from the counts, for example 4 inputs and 2 outputs give "Test
    // 4x2", and must match one of the specs below.
    const auto name = "Test " + juce::String (numInputs) + "x" + juce::String (numOutputs);
    bool typeKnown = false;

    // The type is added only if the manager does not already list one named "Test", so repeated
    // calls do not register it twice.
    for (auto* type : manager.getAvailableDeviceTypes())
        typeKnown = typeKnown || type->getTypeName() == "Test";

    if (! typeKnown)
    {
        using Spec = daw::TestAudioIODeviceType::DeviceSpec;
        juce::Array<Spec> specs;

        // Devices with 1, 2, 4 or 6 inputs, each with two outputs.
        for (int ins : { 1, 2, 4, 6 })
            specs.add (Spec { "Test " + juce::String (ins) + "x2", ins, 2 });

        specs.add (Spec { "Test 4x4", 4, 4 });   // spare outputs, for sends to hardware

        manager.addAudioDeviceType (std::make_unique<daw::TestAudioIODeviceType> (specs));
    }

    // Passing true here and to setAudioDeviceSetup makes JUCE treat the type and setup as the
    // chosen ones.
    manager.setCurrentAudioDeviceType ("Test", true);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputDeviceName = name;
    setup.outputDeviceName = name;
    setup.sampleRate = sampleRate;
    setup.bufferSize = blockSize;
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, numInputs, true);
    setup.outputChannels.setRange (0, numOutputs, true);

    const auto error = manager.setAudioDeviceSetup (setup, true);

    if (error.isNotEmpty())
    {
        ADD_FAILURE() << error;
        return nullptr;
    }

    // Null if the current device is not a TestAudioIODevice.
    return dynamic_cast<daw::TestAudioIODevice*> (manager.getCurrentAudioDevice());
}

void AudioThreadFlagClient::processBlock (const float* const*, int, float* const*, int, int) noexcept
{
    // Sets or clears the flag on whatever thread runs the callback.
    audiothreadchecks::setCurrentThreadIsAudio (turnOn);
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace devicetests
