#include "DeviceListComparison.h"

// juce::Array compares its size first, then the entries index by index with their own operator==,
// which covers every field of an entry.

bool deviceListsDiffer (const juce::Array<AudioDeviceEntry>& fresh, const juce::Array<AudioDeviceEntry>& kept)
{
    return fresh != kept;
}

bool deviceListsDiffer (const juce::Array<MidiDeviceEntry>& fresh, const juce::Array<MidiDeviceEntry>& kept)
{
    return fresh != kept;
}
