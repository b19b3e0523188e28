/*
 * Each wave input reads and writes its enabled flag through the DeviceManager, keyed by its first
 * channel index. Free functions build input names from a device's channel names and join two names
 * into a stereo name.
 */
#include "daw/devices/WaveInputDevice.h"
#include "daw/devices/DeviceManager.h"

namespace daw
{

WaveInputDevice::WaveInputDevice (DeviceManager& dm, const juce::String& deviceName, int channel, int second)
    : InputDevice (dm, deviceName, waveDevice, false), channelIndex (channel), secondChannel (second)
{
}

bool WaveInputDevice::isEnabled() const
{
    // Only the first channel is asked, so a stereo pair takes the state of its left channel.
    return deviceManager.isWaveInputChannelEnabled (channelIndex);
}

void WaveInputDevice::setEnabled (bool shouldBeEnabled)
{
    deviceManager.setWaveInputChannelEnabled (channelIndex, shouldBeEnabled);
}

juce::StringArray getWaveInputDeviceNames (const juce::StringArray& channelNames)
{
    // A two-channel device gets these names whatever its own channel names are.
    if (channelNames.size() == 2)
        return { "Input 1", "Input 2" };

    juce::StringArray names;

    for (int i = 0; i < channelNames.size(); ++i)
        names.add (channelNames[i].isNotEmpty() ? channelNames[i] : "Input " + juce::String (i + 1));

    return names;
}

juce::String mergeWaveInputNames (const juce::String& left, const juce::String& right)
{
    // The stem keeps the trailing blank: "Input 1" gives "Input ", so the result is "Input 1 + 2".
    const auto leftStem = left.upToLastOccurrenceOf (" ", true, false);
    const auto rightStem = right.upToLastOccurrenceOf (" ", true, false);

    // A name with no blank has an empty stem and takes the plain join.
    if (leftStem.isNotEmpty() && leftStem == rightStem)
        return left + " + " + right.substring (rightStem.length());

    return left + " + " + right;
}

} // namespace daw
