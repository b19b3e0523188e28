#include "engine/Tembrel.h"
#include "engine/devices/AudioDeviceNames.h"
#include "engine/devices/DeviceListComparison.h"
#include "engine/devices/DevicesJson.h"
#include "engine/devices/MidiDeviceEntries.h"

#include "daw/devices/DeviceManager.h"

namespace
{
    void logDeviceNames (const char* heading, const juce::Array<AudioDeviceEntry>& entries)
    {
        juce::Logger::writeToLog (juce::String ("updateAudioDeviceList ") + heading);

        for (auto& entry : entries)
            juce::Logger::writeToLog ("  " + entry.name);
    }

    juce::String nameAt (const juce::Array<AudioDeviceEntry>& entries, int index)
    {
        return juce::isPositiveAndBelow (index, entries.size()) ? entries.getReference (index).name : juce::String();
    }

    juce::Array<AudioChannelEntry> readChannels (const juce::StringArray& names, const juce::BigInteger& active,
                                                 const juce::String& deviceName, const char* side)
    {
        juce::Array<AudioChannelEntry> channels;

        for (int i = 0; i < names.size(); ++i)
        {
            const bool isActive = active[i];
            juce::Logger::writeToLog (juce::String ("updateAudioDeviceList Adding ") + side + " name for " + deviceName + ": "
                                      + names[i] + (isActive ? " (active)" : " (not active)"));
            channels.add ({ names[i], isActive });
        }

        return channels;
    }
}

std::string Tembrel::getDevicesJson (bool includeAudio, bool includeMidi)
{
    const juce::ScopedLock sl (deviceListLock);
    return devicesToJson (deviceState, includeAudio, includeMidi);
}

bool Tembrel::updateAudioDeviceList (bool)
{
    auto& manager = getAudioDeviceManager();
    bool changed = false;

    {
        const juce::ScopedLock sl (deviceListLock);
        auto& state = deviceState;

        auto* type = manager.getCurrentDeviceTypeObject();

        if (type == nullptr)
        {
            juce::Logger::writeToLog ("No active device type!");
            return false;
        }

        const auto previousHost = state.currentHost;
        state.currentHost = type->getTypeName();
        changed = state.currentHost != previousHost;

        state.separateInputsAndOutputs = type->hasSeparateInputsAndOutputs();
        type->scanForDevices();

        auto freshInputs = getAudioDeviceNames (manager, true);
        auto freshOutputs = getAudioDeviceNames (manager, false);

        logDeviceNames ("previous input devices:", state.audioInputs);
        logDeviceNames ("current input devices:", freshInputs);
        logDeviceNames ("previous output devices:", state.audioOutputs);
        logDeviceNames ("current output devices:", freshOutputs);

        juce::Logger::writeToLog ("updateAudioDeviceList Previous number of input devices: " + juce::String (state.audioInputs.size())
                                  + " new number of input devices: " + juce::String (freshInputs.size()));
        juce::Logger::writeToLog ("updateAudioDeviceList Previous number of output devices: " + juce::String (state.audioOutputs.size())
                                  + " new number of output devices: " + juce::String (freshOutputs.size()));

        if (deviceListsDiffer (freshInputs, state.audioInputs) || deviceListsDiffer (freshOutputs, state.audioOutputs))
            changed = true;

        const bool countsChanged = freshInputs.size() != state.audioInputs.size()
                                    || freshOutputs.size() != state.audioOutputs.size();

        state.audioInputs = freshInputs;
        state.audioOutputs = freshOutputs;

        const auto previousInput = state.currentAudioInput;
        const auto previousOutput = state.currentAudioOutput;
        state.currentAudioInput = {};
        state.currentAudioOutput = {};

        if (auto* device = manager.getCurrentAudioDevice())
        {
            const int in = type->getIndexOfDevice (device, true);
            const int out = type->getIndexOfDevice (device, false);

            if (in >= 0)
                state.currentAudioInput = nameAt (state.audioInputs, in);

            if (out >= 0)
                state.currentAudioOutput = nameAt (state.audioOutputs, out);

            if (state.currentAudioInput != previousInput)
            {
                juce::Logger::writeToLog ("updateAudioDeviceList Audio input changed!");
                changed = true;
            }

            if (state.currentAudioOutput != previousOutput)
            {
                juce::Logger::writeToLog ("updateAudioDeviceList Audio output changed!");
                changed = true;
            }

            juce::Logger::writeToLog ("updateAudioDeviceList Previous host: " + previousHost + " new host: " + state.currentHost);
            juce::Logger::writeToLog ("updateAudioDeviceList Previous audio input: " + previousInput + " new audio input: "
                                      + state.currentAudioInput + " (index " + juce::String (in) + ")");
            juce::Logger::writeToLog ("updateAudioDeviceList Previous audio output: " + previousOutput + " new audio output: "
                                      + state.currentAudioOutput + " (index " + juce::String (out) + ")");

            state.currentSampleRate = device->getCurrentSampleRate();
            state.currentLatency = device->getInputLatencyInSamples() + device->getOutputLatencyInSamples();

            state.audioInputChannels = readChannels (device->getInputChannelNames(), device->getActiveInputChannels(),
                                                     state.currentAudioInput, "input");
            state.audioOutputChannels = readChannels (device->getOutputChannelNames(), device->getActiveOutputChannels(),
                                                      state.currentAudioOutput, "output");
        }
        else
        {
            // The channel lists keep showing the device that was open last.
            state.currentSampleRate = 0.0;
            state.currentLatency = 0;
        }

        if (state.currentAudioInput != previousInput || state.currentAudioOutput != previousOutput)
        {
            if (countsChanged && engine->getDeviceManager().getDeviceLossWatch().isWaitingForDevice())
            {
                // The device went away by itself and is reopened when it is back; opening the
                // defaults now would put another device (or host) in its place.
                juce::Logger::writeToLog ("updateAudioDeviceList The audio device was lost - waiting for it to come back");
            }
            else if (countsChanged)
            {
                juce::Logger::writeToLog ("updateAudioDeviceList The number of input devices have changed - Initialise with default devices");
                manager.initialiseWithDefaultDevices (4, 2);
            }
            else
            {
                juce::Logger::writeToLog ("updateAudioDeviceList User selected a new audio input/output device");
            }
        }

        resetListenerAudioTrackInputs();
    }

    if (changed)
        juce::Logger::writeToLog ("updateAudioDeviceList Audio device list is changed...");

    return changed;
}

bool Tembrel::updateMidiDeviceList (bool force)
{
    auto& manager = getAudioDeviceManager();
    auto freshInputs = getMidiInputEntries (manager);
    auto freshOutputs = getMidiOutputEntries (manager);

    const juce::ScopedLock sl (deviceListLock);
    const bool changed = deviceListsDiffer (freshInputs, deviceState.midiInputs)
                          || deviceListsDiffer (freshOutputs, deviceState.midiOutputs);

    deviceState.midiInputs = freshInputs;
    deviceState.midiOutputs = freshOutputs;

    if (changed || force)
    {
        updateMidiInputs();
        juce::Logger::writeToLog ("MIDI device list changed");
    }

    return changed;
}

void Tembrel::updateMidiInputs()
{
    juce::Logger::writeToLog ("MIDI inputs updated");

    if (virtualMidiInput == nullptr)
        return;

    juce::StringArray names;

    for (auto& entry : getMidiInputEntries (getAudioDeviceManager()))
        if (entry.active)
            names.add (entry.name);

    // One call, so a message arriving meanwhile never sees an empty list.
    virtualMidiInput->setSourceDeviceNames (names);
}
