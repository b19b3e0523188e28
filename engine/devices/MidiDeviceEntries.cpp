/*
 * Turns the MIDI devices that a MidiDeviceSource reports into MidiDeviceEntry lists, keeping the
 * source's order and marking each entry active through a test for its direction: enabled for
 * inputs, equal to the default output's identifier for outputs. The AudioDeviceManager overloads
 * wrap the manager in a SystemMidiDeviceSource and call the source overloads.
 */
#include "MidiDeviceEntries.h"

namespace
{
    template <typename IsActive>
    juce::Array<MidiDeviceEntry> makeEntries (const juce::Array<juce::MidiDeviceInfo>& devices, IsActive isActive)
    {
        juce::Array<MidiDeviceEntry> entries;
        entries.ensureStorageAllocated (devices.size());

        for (const auto& device : devices)
            entries.add ({ device.name, device.identifier, isActive (device.identifier) });

        return entries;
    }
}

juce::Array<MidiDeviceEntry> getMidiInputEntries (const MidiDeviceSource& devices)
{
    return makeEntries (devices.getAvailableInputs(),
                        [&] (const juce::String& id) { return devices.isInputEnabled (id); });
}

juce::Array<MidiDeviceEntry> getMidiOutputEntries (const MidiDeviceSource& devices)
{
    const auto defaultOutput = devices.getDefaultOutputIdentifier();

    // An empty default identifier marks no output active, even a device whose own identifier is
    // empty.
    return makeEntries (devices.getAvailableOutputs(),
                        [&] (const juce::String& id) { return defaultOutput.isNotEmpty() && id == defaultOutput; });
}

juce::Array<MidiDeviceEntry> getMidiInputEntries (juce::AudioDeviceManager& deviceManager)
{
    return getMidiInputEntries (SystemMidiDeviceSource (deviceManager));
}

juce::Array<MidiDeviceEntry> getMidiOutputEntries (juce::AudioDeviceManager& deviceManager)
{
    return getMidiOutputEntries (SystemMidiDeviceSource (deviceManager));
}
