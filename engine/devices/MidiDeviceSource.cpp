/*
 * Implements MidiDeviceSource over the system. The device lists come from JUCE's static MidiInput
 * and MidiOutput queries, while enabled inputs and the default output are asked of the referenced
 * AudioDeviceManager, which must outlive this object because only a reference is held.
 */
#include "MidiDeviceSource.h"

SystemMidiDeviceSource::SystemMidiDeviceSource (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
}

juce::Array<juce::MidiDeviceInfo> SystemMidiDeviceSource::getAvailableInputs() const
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> SystemMidiDeviceSource::getAvailableOutputs() const
{
    return juce::MidiOutput::getAvailableDevices();
}

bool SystemMidiDeviceSource::isInputEnabled (const juce::String& identifier) const
{
    return deviceManager.isMidiInputDeviceEnabled (identifier);
}

juce::String SystemMidiDeviceSource::getDefaultOutputIdentifier() const
{
    return deviceManager.getDefaultMidiOutputIdentifier();
}
