#pragma once

#include "daw/PluginHost.h"
#include "daw/PropertyStorage.h"
#include "daw/AudioCallbackClient.h"
#include "daw/devices/AudioCallbackClientList.h"
#include "daw/devices/DeviceLossWatch.h"
#include "daw/devices/GuardedJackDeviceType.h"
#include "daw/devices/MidiInputDevice.h"
#include "daw/devices/TestTone.h"
#include "daw/devices/WaveInputDevice.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <vector>

namespace daw
{


/** The engine's devices: the JUCE audio device manager, one audio callback that serves every
    active playback context, and the wave and MIDI input devices made from the open device.
    Lives as long as its Engine; everything but the audio callback runs on the message thread.

    It broadcasts a change (asynchronously) whenever the set of input devices or their enabled or
    monitoring state changes, and whenever the JUCE device manager itself broadcasts one. */
class DeviceManager : public juce::ChangeBroadcaster,
                      public PluginDeviceAccess,
                      private juce::ChangeListener,
                      private juce::AudioIODeviceCallback,
                      private juce::MidiInputCallback
{
public:
    /** Keeps its settings in the given store (the engine's) besides the settings file. */
    explicit DeviceManager (PropertyStorage&);
    ~DeviceManager() override;

    //==============================================================================
    /** Registers or removes a client of the audio callback (message thread). A client added while
        a device runs is prepared first; a removed one is no longer processed when this returns and
        is then told it was released. */
    void addAudioCallbackClient (AudioCallbackClient*) override;
    void removeAudioCallbackClient (AudioCallbackClient*) override;

    // PluginDeviceAccess
    juce::StringArray getOpenDeviceChannelNames (bool inputs) override;
    juce::ChangeBroadcaster& getDeviceChangeBroadcaster() override      { return *this; }

    /** Sample rate and block size of the open device, 0 when no device is open. */
    double getSampleRate() const;
    int getBlockSize() const;

    /** Plays the test tone (one second of 440 Hz) through the open device from its start; with no
        device open, ends a tone that plays. */
    void playTestSound();
    bool isTestSoundPlaying() const noexcept                { return testTone.isPlaying(); }

    /** Level of the device's input, refreshed by the audio callback (JUCE's meter). */
    juce::AudioDeviceManager::LevelMeter::Ptr getInputLevelGetter();

    //==============================================================================
    /** A file that also receives the device settings; none by default. */
    void setSettingsFile (const juce::File&);

    /** Keeps the audio device setup and the enabled wave input channels in the engine's property
        storage (and in the settings file, when one is set). */
    void saveSettings();

    /** Reads the enabled wave input channels back (from the settings file when it exists, else
        from the property storage) and returns the saved audio device state, or null. */
    std::unique_ptr<juce::XmlElement> loadSettings();

    //==============================================================================
    /** Wave inputs: one per input channel of the open device, rebuilt when the device changes. */
    int getNumWaveInDevices();
    WaveInputDevice* getWaveInDevice (int index);

    bool isWaveInputChannelEnabled (int channelIndex) const;
    void setWaveInputChannelEnabled (int channelIndex, bool);

    /** Channels 2n and 2n + 1 form one stereo input instead of two mono ones (pair n). Off by
        default; a change rebuilds the wave inputs. */
    void setWaveInputPairStereo (int pairIndex, bool stereo);

    //==============================================================================
    /** MIDI inputs: the physical ports first, then the virtual inputs. */
    int getNumMidiInDevices();
    MidiInputDevice* getMidiInDevice (int index);

    /** Makes a virtual MIDI input; fails when the name is empty or already taken. */
    juce::Result createVirtualMidiDevice (const juce::String& name);
    VirtualMidiInputDevice* findVirtualMidiDevice (const juce::String& name) const;

    /** The source of the physical MIDI port list; by default juce::MidiInput::getAvailableDevices.
        Tests replace it, since a machine without a MIDI system has no ports at all. */
    using MidiInputLister = std::function<juce::Array<juce::MidiDeviceInfo>()>;
    void setMidiInputLister (MidiInputLister);

    /** Re-reads the physical MIDI ports: new ones get a device, vanished ones lose theirs.
        Devices of ports that remain are kept. Returns true when the list changed. Nothing here
        polls: the owner of the engine calls this whenever it looks at the MIDI ports. */
    bool rescanMidiInputDevices();

    /** Passes a message of a physical input on to every virtual input that accepts it. */
    void forwardToVirtualMidiInputs (PhysicalMidiInputDevice&, const juce::MidiMessage&);

    /** Every input device, wave inputs first. */
    juce::Array<InputDevice*> getAllInputDevices();

    /** Notices a device that stopped by itself and reopens it when it is back. */
    DeviceLossWatch& getDeviceLossWatch()                  { return lossWatch; }

    /** The thread that writes recorded audio to disk, shared by every recording. */
    juce::TimeSliceThread& getRecordingWriterThread()      { return recordingWriterThread; }

    //==============================================================================
    GuardedAudioDeviceManager deviceManager;

private:
    PropertyStorage& propertyStorage;
    DeviceLossWatch lossWatch { deviceManager };
    AudioCallbackClientList clients;
    TestTone testTone;
    juce::TimeSliceThread recordingWriterThread { "Recording writer" };

    juce::File settingsFile;
    juce::BigInteger enabledWaveInputChannels;
    juce::BigInteger stereoWaveInputPairs, stereoWaveInputPairsInUse;
    juce::StringArray waveInputChannelNamesInUse;
    std::vector<std::unique_ptr<WaveInputDevice>> waveInputs;

    // Devices whose channel or port went away. Playback contexts may still hold instances of them
    // until they catch up with the change, so they are kept (they are small) rather than deleted.
    std::vector<std::unique_ptr<InputDevice>> retiredDevices;

    juce::CriticalSection midiDeviceLock;   // MIDI input thread vs. message thread, never audio
    std::vector<std::unique_ptr<PhysicalMidiInputDevice>> physicalMidiInputs;
    std::vector<std::unique_ptr<VirtualMidiInputDevice>> virtualMidiInputs;
    MidiInputLister midiInputLister;

    void rebuildWaveInputsIfNeeded();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override;

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;

    JUCE_DECLARE_NON_COPYABLE (DeviceManager)
};

} // namespace daw
