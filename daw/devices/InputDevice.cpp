/*
 * Holds the state every input device shares, namely its name, kind and monitoring flag, and tells
 * the DeviceManager's listeners when monitoring really changes.
 */
#include "daw/devices/InputDevice.h"
#include "daw/devices/DeviceManager.h"

namespace daw
{

InputDevice::InputDevice (DeviceManager& dm, const juce::String& deviceName, DeviceType type,
                          bool endToEndByDefault)
    : deviceManager (dm), name (deviceName), deviceType (type), endToEnd (endToEndByDefault)
{
}

InputDevice::~InputDevice() = default;

void InputDevice::flipEndToEnd()
{
    setEndToEnd (! isEndToEndEnabled());
}

void InputDevice::setEndToEnd (bool shouldMonitor)
{
    // exchange returns the old value, so setting the same state twice sends only one change
    // message.
    if (endToEnd.exchange (shouldMonitor) != shouldMonitor)
        deviceManager.sendChangeMessage();
}

bool InputDevice::isMidi() const noexcept
{
    return deviceType == physicalMidiDevice || deviceType == virtualMidiDevice
            || deviceType == trackMidiDevice;
}

} // namespace daw
