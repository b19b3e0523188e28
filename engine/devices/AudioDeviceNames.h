#pragma once

#include "engine/DeviceEntries.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** One entry per input (or output) device name of the device manager's current device type, in
    the type's order, with both integers 0. Empty when the device manager has no current type. */
juce::Array<AudioDeviceEntry> getAudioDeviceNames (juce::AudioDeviceManager& deviceManager, bool wantInputNames);
