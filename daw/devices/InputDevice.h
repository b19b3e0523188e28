#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

class DeviceManager;

/** A source of audio or MIDI that an edit can record from or monitor: one wave input (a channel of
    the open audio device), a physical MIDI input or a virtual MIDI input. Device objects belong to
    the DeviceManager and live on the message thread; edits reach them through their per-context
    instances. */
class InputDevice
{
public:
    /** The numbering is part of the log texts, so it must not change. */
    enum DeviceType
    {
        waveDevice = 0,
        trackWaveDevice = 1,
        physicalMidiDevice = 2,
        virtualMidiDevice = 3,
        trackMidiDevice = 4
    };

    InputDevice (DeviceManager&, const juce::String& name, DeviceType, bool endToEndByDefault);
    virtual ~InputDevice();

    const juce::String& getName() const noexcept         { return name; }
    DeviceType getDeviceType() const noexcept            { return deviceType; }

    /** The kind of device as shown to the user, e.g. "Wave Audio Input". */
    virtual juce::String getType() const = 0;

    virtual bool isEnabled() const = 0;
    virtual void setEnabled (bool) = 0;

    /** Input monitoring: whether what arrives is heard through the target track. */
    bool isEndToEndEnabled() const noexcept              { return endToEnd.load(); }
    void flipEndToEnd();
    void setEndToEnd (bool);

    bool isMidi() const noexcept;

    DeviceManager& deviceManager;

private:
    const juce::String name;
    const DeviceType deviceType;
    std::atomic<bool> endToEnd;

    JUCE_DECLARE_NON_COPYABLE (InputDevice)
};

} // namespace daw
