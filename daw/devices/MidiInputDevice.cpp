/*
 * Implements the MIDI inputs. Each device keeps a locked list of consumers and hands every
 * arriving message to them in turn. A physical input first serves its own consumers, then asks the
 * DeviceManager to pass the message on to the virtual inputs. A virtual input delivers it only
 * when enabled and when it accepts all inputs or lists the physical input's name among its
 * sources. A physical input is enabled through JUCE's device manager by identifier, while a
 * virtual input keeps its own flag, and its source names under their own lock.
 */
#include "daw/devices/MidiInputDevice.h"
#include "daw/devices/DeviceManager.h"

namespace daw
{

MidiInputDevice::MidiInputDevice (DeviceManager& dm, const juce::String& deviceName, DeviceType type)
    : InputDevice (dm, deviceName, type, true)
{
}

MidiInputDevice::~MidiInputDevice() = default;

void MidiInputDevice::addConsumer (Consumer* consumer)
{
    const juce::ScopedLock sl (consumerLock);
    // A consumer added twice is kept once, so it gets each message once.
    consumers.addIfNotAlreadyThere (consumer);
}

void MidiInputDevice::removeConsumer (Consumer* consumer)
{
    const juce::ScopedLock sl (consumerLock);
    // The lock waits for any delivery under way, so no message reaches the consumer after this
    // returns.
    consumers.removeAllInstancesOf (consumer);
}

void MidiInputDevice::handleIncomingMidiMessage (const juce::MidiMessage& message)
{
    deliverToConsumers (message);
}

void MidiInputDevice::deliverToConsumers (const juce::MidiMessage& message)
{
    // Producers only (MIDI input thread, message thread): the audio thread never takes this lock.
    const juce::ScopedLock sl (consumerLock);

    // Consumers run while the lock is held, which is why they must not call back into the device.
    for (auto* consumer : consumers)
        consumer->handleIncomingMidiMessage (*this, message);
}

//==============================================================================
PhysicalMidiInputDevice::PhysicalMidiInputDevice (DeviceManager& dm, const juce::MidiDeviceInfo& info)
    : MidiInputDevice (dm, info.name, physicalMidiDevice), identifier (info.identifier)
{
}

bool PhysicalMidiInputDevice::isEnabled() const
{
    // The outer deviceManager is this engine's DeviceManager; its deviceManager member enables
    // JUCE inputs by identifier.
    return deviceManager.deviceManager.isMidiInputDeviceEnabled (identifier);
}

void PhysicalMidiInputDevice::setEnabled (bool shouldBeEnabled)
{
    deviceManager.deviceManager.setMidiInputDeviceEnabled (identifier, shouldBeEnabled);
}

void PhysicalMidiInputDevice::handleIncomingMidiMessage (const juce::MidiMessage& message)
{
    MidiInputDevice::handleIncomingMidiMessage (message);
    // The input's own consumers get the message before any virtual input does.
    deviceManager.forwardToVirtualMidiInputs (*this, message);
}

//==============================================================================
VirtualMidiInputDevice::VirtualMidiInputDevice (DeviceManager& dm, const juce::String& deviceName)
    : MidiInputDevice (dm, deviceName, virtualMidiDevice)
{
}

void VirtualMidiInputDevice::setEnabled (bool shouldBeEnabled)
{
    // Listeners are told only when the state really changes.
    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled)
        deviceManager.sendChangeMessage();
}

juce::StringArray VirtualMidiInputDevice::getSourceDeviceNames() const
{
    const juce::ScopedLock sl (sourceLock);
    return sourceDeviceNames;
}

void VirtualMidiInputDevice::setSourceDeviceNames (const juce::StringArray& names)
{
    const juce::ScopedLock sl (sourceLock);
    sourceDeviceNames = names;
}

void VirtualMidiInputDevice::clearSourceDeviceNames()
{
    const juce::ScopedLock sl (sourceLock);
    sourceDeviceNames.clear();
}

void VirtualMidiInputDevice::addSourceDeviceName (const juce::String& name)
{
    const juce::ScopedLock sl (sourceLock);
    sourceDeviceNames.addIfNotAlreadyThere (name);
}

void VirtualMidiInputDevice::setAcceptsAllInputs (bool shouldAcceptAll)
{
    acceptAll.store (shouldAcceptAll);
}

bool VirtualMidiInputDevice::acceptsMessagesFrom (const juce::String& physicalDeviceName) const
{
    // acceptAll is read without the lock, so an input that accepts everything never waits on
    // sourceLock.
    if (acceptAll.load())
        return true;

    const juce::ScopedLock sl (sourceLock);
    return sourceDeviceNames.contains (physicalDeviceName);
}

void VirtualMidiInputDevice::handleMessageFromPhysicalDevice (PhysicalMidiInputDevice& source,
                                                              const juce::MidiMessage& message)
{
    // Sources are matched by the physical device's name, not its identifier, so every port of that
    // name is accepted.
    if (isEnabled() && acceptsMessagesFrom (source.getName()))
        handleIncomingMidiMessage (message);
}

} // namespace daw
