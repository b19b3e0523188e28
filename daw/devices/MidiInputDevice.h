#pragma once

#include "daw/devices/InputDevice.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace daw
{

/** Base of the MIDI inputs. Messages arrive on the MIDI input thread or the message thread and are
    handed to the registered consumers (the playback contexts' input instances), which queue them
    lock-free for the audio thread. */
class MidiInputDevice : public InputDevice
{
public:
    /** Receives every message of the device, on the thread where it arrives (never the audio
        thread). Implementations must be quick and must not call back into the device. */
    struct Consumer
    {
        virtual ~Consumer() = default;
        virtual void handleIncomingMidiMessage (MidiInputDevice&, const juce::MidiMessage&) = 0;
    };

    MidiInputDevice (DeviceManager&, const juce::String& name, DeviceType);
    ~MidiInputDevice() override;

    /** Message thread. After removeConsumer returns, the consumer gets no further message. */
    void addConsumer (Consumer*);
    void removeConsumer (Consumer*);

    /** A message arriving at this input: any thread but the audio thread. */
    virtual void handleIncomingMidiMessage (const juce::MidiMessage&);

protected:
    void deliverToConsumers (const juce::MidiMessage&);

private:
    juce::CriticalSection consumerLock;
    juce::Array<Consumer*> consumers;
};

/** A MIDI input port of the system, opened and enabled through juce::AudioDeviceManager. */
class PhysicalMidiInputDevice : public MidiInputDevice
{
public:
    PhysicalMidiInputDevice (DeviceManager&, const juce::MidiDeviceInfo&);

    juce::String getType() const override           { return "MIDI Input"; }
    bool isEnabled() const override;
    void setEnabled (bool) override;

    const juce::String& getIdentifier() const noexcept { return identifier; }

    /** Also passes the message on to the virtual inputs that listen to this device. */
    void handleIncomingMidiMessage (const juce::MidiMessage&) override;

private:
    const juce::String identifier;
};

/** A MIDI input that exists only inside the engine: it takes messages injected by the engine and
    those of the physical inputs named in its source list. */
class VirtualMidiInputDevice : public MidiInputDevice
{
public:
    VirtualMidiInputDevice (DeviceManager&, const juce::String& name);

    juce::String getType() const override           { return "Virtual MIDI Input"; }
    bool isEnabled() const override                 { return enabled.load(); }
    void setEnabled (bool) override;

    /** The names of the physical inputs whose messages this input accepts. */
    juce::StringArray getSourceDeviceNames() const;
    void setSourceDeviceNames (const juce::StringArray&);
    void clearSourceDeviceNames();
    void addSourceDeviceName (const juce::String&);

    /** When set, messages of every physical input are accepted, whatever the source list says. */
    void setAcceptsAllInputs (bool);
    bool acceptsAllInputs() const noexcept          { return acceptAll.load(); }

    bool acceptsMessagesFrom (const juce::String& physicalDeviceName) const;

    /** Called by a physical input for each of its messages. */
    void handleMessageFromPhysicalDevice (PhysicalMidiInputDevice&, const juce::MidiMessage&);

private:
    std::atomic<bool> enabled { true };
    std::atomic<bool> acceptAll { false };
    juce::CriticalSection sourceLock;
    juce::StringArray sourceDeviceNames;
};

} // namespace daw
