#pragma once

#include "engine/devices/DeviceState.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <string>

/** The engine's device lists and the lock that guards them. Updates read the device manager on the
    message thread and tell whether anything changed; the devices JSON may be asked for from any
    thread. */
class DeviceLists
{
public:
    /** Notes the host names the device manager offers; once, at start-up. */
    void readHostNames (juce::AudioDeviceManager&);

    /** The devices JSON of the lists as they are now. */
    std::string toJson (bool includeAudio, bool includeMidi) const;

    /** Reads the current host, its devices and the open device's channels, logging each step; opens
        the default devices when the devices came or went, unless the open device was lost and is
        awaited (waitingForLostDevice), when it is reopened by itself once it is back. whileLocked runs last, still under the
        lock (the facade re-wires the listener's inputs there). False with no device type at all. */
    bool updateAudio (juce::AudioDeviceManager&, bool waitingForLostDevice, const std::function<void()>& whileLocked);

    /** Reads the MIDI inputs and outputs; true when they differ from the last read. */
    bool updateMidi (juce::AudioDeviceManager&);

    /** Whether the device manager offers a host of this name (exactly as written). */
    bool hasHost (const juce::String& name) const;

    /** Forgets the MIDI lists, so that nothing reports devices after shut-down began. */
    void clearMidi();

private:
    mutable juce::CriticalSection lock;
    DeviceState state;
};
