#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The MIDI devices that the engine can see, and which of them the device manager uses.

    The engine reads MIDI devices only through this, so that a test (or a machine without a MIDI
    system) can supply its own devices. */
class MidiDeviceSource
{
public:
    virtual ~MidiDeviceSource() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() const = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() const = 0;

    /** Whether the device manager has the input with this identifier enabled. */
    virtual bool isInputEnabled (const juce::String& identifier) const = 0;

    /** The identifier of the device manager's default MIDI output, empty when there is none. */
    virtual juce::String getDefaultOutputIdentifier() const = 0;
};

/** The system's MIDI devices and the given device manager's choices. */
class SystemMidiDeviceSource : public MidiDeviceSource
{
public:
    explicit SystemMidiDeviceSource (juce::AudioDeviceManager& deviceManager);

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() const override;
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() const override;
    bool isInputEnabled (const juce::String& identifier) const override;
    juce::String getDefaultOutputIdentifier() const override;

private:
    juce::AudioDeviceManager& deviceManager;
};
