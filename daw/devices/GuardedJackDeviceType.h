#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace daw
{

/** The "JACK" device type, with JUCE's own type underneath, that lets libjack into this process
    only after a child process has reached the server (JackServerProbe). When the probe finds no
    server, fails or is missing its program, the type lists no devices and opens none, so a JACK
    fault at start-up or on a rescan leaves the engine running without a JACK device.

    Device-opening cost: one probe per scan and per device creation (a few milliseconds). */
class GuardedJackDeviceType : public juce::AudioIODeviceType
{
public:
    explicit GuardedJackDeviceType (std::unique_ptr<juce::AudioIODeviceType> jucesJackType);
    ~GuardedJackDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    struct ChangeForwarder;

    std::unique_ptr<juce::AudioIODeviceType> inner;
    std::unique_ptr<ChangeForwarder> forwarder;
    juce::StringArray inputNames, outputNames;
    bool innerHasScanned = false;

    bool serverAnswers (const char* purpose) const;
};

/** JUCE's device manager with the guarded "JACK" type in place of JUCE's own (same name, same
    place in the list of types). */
class GuardedAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
};

} // namespace daw
