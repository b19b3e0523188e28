#pragma once

#include "engine/DeviceEntries.h"

/** True when the lists differ in length or any entry differs from the one at the same index in
    any field (texts compared exactly). Order counts: two devices that swap places are a change. */
bool deviceListsDiffer (const juce::Array<AudioDeviceEntry>& fresh, const juce::Array<AudioDeviceEntry>& kept);
bool deviceListsDiffer (const juce::Array<MidiDeviceEntry>& fresh, const juce::Array<MidiDeviceEntry>& kept);
