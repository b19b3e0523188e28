#pragma once

#include "engine/DeviceEntries.h"
#include "engine/devices/MidiDeviceSource.h"

/** One entry per MIDI input, in the system's order; active when the device manager has the input
    enabled. */
juce::Array<MidiDeviceEntry> getMidiInputEntries (juce::AudioDeviceManager& deviceManager);
juce::Array<MidiDeviceEntry> getMidiInputEntries (const MidiDeviceSource& devices);

/** One entry per MIDI output, in the system's order; active when it is the device manager's
    default MIDI output. */
juce::Array<MidiDeviceEntry> getMidiOutputEntries (juce::AudioDeviceManager& deviceManager);
juce::Array<MidiDeviceEntry> getMidiOutputEntries (const MidiDeviceSource& devices);
