#pragma once

#include "daw/devices/AudioCallbackClient.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace daw
{

class Engine;

/** The engine's devices: the JUCE audio device manager, one audio callback that serves every
    active playback context, and the wave and MIDI input devices made from the open device.
    Lives as long as its Engine; everything but the audio callback runs on the message thread. */
class DeviceManager
{
public:
    explicit DeviceManager (Engine&);
    ~DeviceManager();

    /** Registers or removes a client of the audio callback (message thread; never blocks on the
        audio thread for longer than one block). */
    void addAudioCallbackClient (AudioCallbackClient*);
    void removeAudioCallbackClient (AudioCallbackClient*);

    double getSampleRate() const;
    int getBlockSize() const;

    Engine& engine;
    juce::AudioDeviceManager deviceManager;
};

} // namespace daw
