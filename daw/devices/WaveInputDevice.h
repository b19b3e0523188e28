#pragma once

#include "daw/devices/InputDevice.h"

namespace daw
{

/** One mono input channel of the open audio device. The enabled state is kept by the
    DeviceManager per channel index, so it survives a reopen of the same device. */
class WaveInputDevice : public InputDevice
{
public:
    WaveInputDevice (DeviceManager&, const juce::String& name, int channelIndex);

    juce::String getType() const override        { return "Wave Audio Input"; }
    bool isEnabled() const override;
    void setEnabled (bool) override;

    /** Index of the device channel this input reads (among all input channels of the device). */
    int getChannelIndex() const noexcept          { return channelIndex; }

private:
    const int channelIndex;
};

/** Names for the wave inputs made from a device's input channel names: a device with exactly two
    channels calls them "Input 1" and "Input 2", any other keeps the device's own names. */
juce::StringArray getWaveInputDeviceNames (const juce::StringArray& channelNames);

} // namespace daw
