#pragma once

#include "daw/devices/InputDevice.h"

namespace daw
{

/** One input of the open audio device: a mono channel, or a stereo pair of adjacent channels. The
    enabled state is kept by the DeviceManager per (first) channel index, so it survives a reopen
    of the same device. */
class WaveInputDevice : public InputDevice
{
public:
    /** secondChannel is the right channel of a stereo input, or -1 for a mono one. */
    WaveInputDevice (DeviceManager&, const juce::String& name, int channelIndex, int secondChannel = -1);

    juce::String getType() const override        { return "Wave Audio Input"; }
    bool isEnabled() const override;
    void setEnabled (bool) override;

    /** Index of the device channel this input reads (among all input channels of the device). */
    int getChannelIndex() const noexcept          { return channelIndex; }
    /** The right channel of a stereo input; -1 for a mono one. */
    int getSecondChannelIndex() const noexcept    { return secondChannel; }
    bool isStereo() const noexcept                { return secondChannel >= 0; }
    int getNumChannels() const noexcept           { return isStereo() ? 2 : 1; }

private:
    const int channelIndex, secondChannel;
};

/** Names for the wave inputs made from a device's input channel names: a device with exactly two
    channels calls them "Input 1" and "Input 2", any other keeps the device's own names. */
juce::StringArray getWaveInputDeviceNames (const juce::StringArray& channelNames);

/** The name of a stereo input made from two channel names: "Input 1" and "Input 2" give
    "Input 1 + 2"; names that do not share their text before a last blank are joined with " + ". */
juce::String mergeWaveInputNames (const juce::String& left, const juce::String& right);

} // namespace daw
