#pragma once

#include "engine/DeviceEntries.h"

#include <juce_core/juce_core.h>

/** The engine's copy of the audio and MIDI device situation: what it last read from the device
    manager, kept to notice changes and to answer with the devices JSON. The owner guards it with
    its device-list lock. */
struct DeviceState
{
    juce::Array<MidiDeviceEntry> midiInputs;
    juce::Array<MidiDeviceEntry> midiOutputs;
    juce::StringArray hostNames;                        // type names of the audio device types
    juce::Array<AudioDeviceEntry> audioInputs;          // input devices of the current host
    juce::Array<AudioDeviceEntry> audioOutputs;         // output devices of the current host
    juce::String currentHost;
    juce::String currentAudioInput;                     // the open device as an input, or empty
    juce::String currentAudioOutput;                    // the open device as an output, or empty
    juce::Array<AudioChannelEntry> audioInputChannels;  // channels of the open (or last open) device
    juce::Array<AudioChannelEntry> audioOutputChannels;
    bool separateInputsAndOutputs = false;
    double currentSampleRate = 0.0;                     // 0 when no device is open
    int currentLatency = 0;                             // input plus output latency in samples
};
