#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace daw
{

/** Notices an audio device that stopped by itself (its JACK server went away, an ALSA device
    failed) and brings it back when it can be opened again.

    A timer on the message thread looks at the device manager's current device every few hundred
    milliseconds, and the manager's change broadcast has it look at once (checkNow). It never
    relies on the device's stop notification alone: that arrives on the server's thread while the
    device is still being taken down there, so a look prompted by it could come too early, and
    nothing would prompt another one. A device that is still the manager's current one, has
    channels and no longer plays counts as lost; so does a JACK device its server shut down, even
    when its ports were disconnected first (the setup then shows no channels, and the default
    channels are asked for again). A lost device is closed, `onLost` runs, and the same type and
    setup are tried again after a growing pause until they open, then `onRestored` runs. Any setup
    the user chooses meanwhile (forget()) ends the waiting. */
class DeviceLossWatch : private juce::Timer
{
public:
    explicit DeviceLossWatch (juce::AudioDeviceManager&);
    ~DeviceLossWatch() override;

    /** Message thread. Either may be empty. */
    std::function<void()> onLost, onRestored;

    /** Message thread: looks at the device at once (the device manager's change broadcast calls
        this before anything else reacts to the change, so a lost device is seen as lost rather
        than as one that went away on purpose). */
    void checkNow();

    /** Message thread: a lost device is no longer waited for. */
    void forget();

    bool isWaitingForDevice() const noexcept        { return waiting; }

    static constexpr int checkIntervalMs = 200;
    static constexpr int firstRetryMs = 250;
    static constexpr int longestRetryMs = 2000;

private:
    juce::AudioDeviceManager& manager;
    bool waiting = false;
    juce::String lostType;
    juce::AudioDeviceManager::AudioDeviceSetup lostSetup;
    int retryMs = firstRetryMs;

    bool stoppedByItself (juce::AudioIODevice&, const juce::AudioDeviceManager::AudioDeviceSetup&);
    void timerCallback() override;
    bool tryToReopen();
};

} // namespace daw
