#pragma once

#include "engine/DeviceEntries.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <ostream>
#include <string>

/*  Writers of the device records that the devices JSON and the status notifications embed.
    No blanks between members. */

std::ostream& writeStringListJson (std::ostream&, const juce::StringArray&);

std::ostream& writeMidiDeviceJson (std::ostream&, const MidiDeviceEntry&);
std::ostream& writeMidiDeviceJson (std::ostream&, const juce::MidiDeviceInfo&);

std::ostream& writeAudioDeviceJson (std::ostream&, const AudioDeviceEntry&);
std::ostream& writeAudioDeviceJson (std::ostream&, const AudioChannelEntry&);

/** Buffer size and sample rate in the stream's default format: 48000 Hz gives 48000. */
std::ostream& writeAudioSetupJson (std::ostream&, const juce::AudioDeviceManager::AudioDeviceSetup&);

std::string toJson (const juce::Array<AudioChannelEntry>&);
std::string toJson (const juce::Array<AudioDeviceEntry>&);
std::string toJson (const juce::Array<MidiDeviceEntry>&);
