/*
 * Keeps the engine's audio and MIDI device lists in one DeviceState behind a critical section,
 * refreshing them from a juce::AudioDeviceManager and serialising them to JSON. Every public
 * method takes the lock; updateMidi queries the manager first and locks only to compare and store.
 * updateAudio compares the host, the device lists and the open device's input and output names
 * with what was stored, logs both versions, replaces them, and may reinitialise the manager with
 * default devices. The updates return whether the stored lists changed, so the caller knows when
 * to report devices again.
 */
#include "engine/devices/DeviceLists.h"
#include "engine/devices/AudioDeviceNames.h"
#include "engine/devices/DeviceListComparison.h"
#include "engine/devices/DevicesJson.h"
#include "engine/devices/MidiDeviceEntries.h"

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
        // An index outside the list, such as -1 from getIndexOfDevice, gives an empty name.
        return juce::isPositiveAndBelow (index, entries.size()) ? entries.getReference (index).name : juce::String();
    }

    juce::Array<AudioChannelEntry> readChannels (const juce::StringArray& names, const juce::BigInteger& active,
                                                 const juce::String& deviceName, const char* side)
    {
        juce::Array<AudioChannelEntry> channels;

        for (int i = 0; i < names.size(); ++i)
        {
            // Bit i of the active mask marks channel i as active; a channel past the mask's
            // highest set bit reads as inactive.
            const bool isActive = active[i];
            juce::Logger::writeToLog (juce::String ("updateAudioDeviceList Adding ") + side + " name for " + deviceName + ": "
                                      + names[i] + (isActive ? " (active)" : " (not active)"));
            channels.add ({ names[i], isActive });
        }

        return channels;
    }
}

void DeviceLists::readHostNames (juce::AudioDeviceManager& manager)
{
    const juce::ScopedLock sl (lock);

    // Host names are appended and never cleared here, which is why this is read only once.
    for (auto* type : manager.getAvailableDeviceTypes())
        state.hostNames.add (type->getTypeName());
}

std::string DeviceLists::toJson (bool includeAudio, bool includeMidi) const
{
    const juce::ScopedLock sl (lock);
    return devicesToJson (state, includeAudio, includeMidi);
}

bool DeviceLists::updateAudio (juce::AudioDeviceManager& manager, bool waitingForLostDevice, const std::function<void()>& whileLocked)
{
    bool changed = false;

    {
        const juce::ScopedLock sl (lock);

        auto* type = manager.getCurrentDeviceTypeObject();

        // With no device type the method leaves before touching the state: whileLocked is not run
        // and false is returned.
        if (type == nullptr)
        {
            juce::Logger::writeToLog ("No active device type!");
            return false;
        }

        const auto previousHost = state.currentHost;
        state.currentHost = type->getTypeName();
        changed = state.currentHost != previousHost;

        state.separateInputsAndOutputs = type->hasSeparateInputsAndOutputs();
        // Scanning comes before the names are read, so the lists below reflect devices plugged in
        // or removed since the last scan.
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

        // Taken before the stored lists are overwritten, since afterwards both sides would be
        // equal.
        const bool countsChanged = freshInputs.size() != state.audioInputs.size()
                                    || freshOutputs.size() != state.audioOutputs.size();

        state.audioInputs = freshInputs;
        state.audioOutputs = freshOutputs;

        const auto previousInput = state.currentAudioInput;
        const auto previousOutput = state.currentAudioOutput;
        // Cleared first, so a device missing from the lists leaves an empty name rather than the
        // previous one.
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

            // These name checks set changed only while a device is open; with none, the cleared
            // names still reach the decision below.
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
            // Total latency in samples, e.g. 128 input plus 256 output gives 384.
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

        // Chosen by whether the device counts moved: a lost device being awaited is only logged, a
        // change in count reopens the defaults unless they were just opened, and a change at equal
        // counts is taken as the user's choice.
        if (state.currentAudioInput != previousInput || state.currentAudioOutput != previousOutput)
        {
            if (countsChanged && waitingForLostDevice)
            {
                // The device went away by itself and is reopened when it is back; opening the
                // defaults now would put another device (or host) in its place.
                juce::Logger::writeToLog ("updateAudioDeviceList The audio device was lost - waiting for it to come back");
            }
            else if (countsChanged)
            {
                juce::Logger::writeToLog ("updateAudioDeviceList The number of input devices have changed - Initialise with default devices");

                // On the first look the lists were empty, and the device running is the default one
                // the engine opened moments ago: initialising again would only close and reopen it.
                const bool defaultsJustOpened = previousHost.isEmpty() && manager.getCurrentAudioDevice() != nullptr
                                                 && manager.getCurrentAudioDevice()->isPlaying();

                if (! defaultsJustOpened)
                    manager.initialiseWithDefaultDevices (4, 2);
            }
            else
            {
                juce::Logger::writeToLog ("updateAudioDeviceList User selected a new audio input/output device");
            }
        }

        // Last step under the lock, so it sees the state just stored and no reader taking this
        // lock sees a half-done update.
        if (whileLocked)
            whileLocked();
    }

    // Logged after the lock is released; changed covers host, list or selected-name differences.
    if (changed)
        juce::Logger::writeToLog ("updateAudioDeviceList Audio device list is changed...");

    return changed;
}

bool DeviceLists::updateMidi (juce::AudioDeviceManager& manager)
{
    // Read before the lock is taken, so the lock is held only while comparing and storing.
    auto freshInputs = getMidiInputEntries (manager);
    auto freshOutputs = getMidiOutputEntries (manager);

    const juce::ScopedLock sl (lock);
    // Any difference in inputs or outputs, including order, counts as a change; the fresh lists
    // are stored either way.
    const bool changed = deviceListsDiffer (freshInputs, state.midiInputs)
                          || deviceListsDiffer (freshOutputs, state.midiOutputs);

    state.midiInputs = freshInputs;
    state.midiOutputs = freshOutputs;
    return changed;
}

void DeviceLists::clearMidi()
{
    const juce::ScopedLock sl (lock);
    state.midiInputs.clear();
    state.midiOutputs.clear();
}

bool DeviceLists::hasHost (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    // StringArray::contains compares case-sensitively here, so "ASIO" and "asio" differ.
    return state.hostNames.contains (name);
}
