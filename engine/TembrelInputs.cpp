/*
 * Reconnects the listener edit's wave inputs to its audio track after the audio device changes. It
 * first makes sure the edit has a playback context. Each wave input device is then enabled or
 * disabled to match the active input channels, and any missing device is added to the context.
 * Finally, every wave input instance is routed to the listener audio track with recording on and
 * end-to-end monitoring off, and playback restarts once at the end.
 */
#include "engine/Tembrel.h"
#include "engine/recording/TrackInputs.h"

#include "daw/daw.h"

namespace
{
    void logInputs (const juce::String& text)
    {
        juce::Logger::writeToLog ("resetListenerAudioTrackInputs " + text);
    }
}

void Tembrel::resetListenerAudioTrackInputs()
{
    if (listenerEdit == nullptr)
        return;

    auto& edit = *listenerEdit;
    auto& devices = engine->getDeviceManager();
    auto* track = getListenerTrack (TrackKind::audio);

    logInputs ("Audio track name: " + (track != nullptr ? track->getName() : juce::String()));

    auto logStatus = [&edit] { logInputs ("Playback context status: \"" + edit.getStatusText() + "\"."); };
    logStatus();

    // A playback context is created only when the status text is not exactly "active".
    if (edit.getStatusText() != "active")
    {
        logInputs ("Playback context status is \"" + edit.getStatusText() + "\". Ensure that we have a Playback context!");
        edit.ensurePlaybackContext();
        logStatus();
    }

    if (auto* device = getAudioDeviceManager().getCurrentAudioDevice())
    {
        const auto activeInputs = device->getActiveInputChannels();
        logInputs ("Toggling wave input devices:");

        for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
        {
            if (auto* wave = devices.getWaveInDevice (i))
            {
                // Wave device i follows input channel bit i; for example, with channels 0 and 2
                // active, devices 0 and 2 are enabled and device 1 is disabled.
                const bool enable = activeInputs[i];
                juce::Logger::writeToLog ("  " + wave->getName() + " " + (enable ? "(enabled)" : "(disabled)"));
                wave->setEnabled (enable);
            }
        }
    }

    logInputs ("Check that " + juce::String (devices.getNumWaveInDevices()) + " wave input devices are connected to the listener:");

    auto* playbackContext = edit.getCurrentPlaybackContext();

    // This pass runs even when no audio device is open.
    for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
    {
        auto* wave = devices.getWaveInDevice (i);

        if (wave == nullptr)
            continue;

        if (edit.getCurrentInstanceForInputDevice (wave) != nullptr)
        {
            juce::Logger::writeToLog ("  " + wave->getName());
        }
        else
        {
            juce::Logger::writeToLog ("  " + wave->getName() + " - is not in the listener's input devices, adding it");

            // Without a playback context there is nothing to add the input to.
            if (playbackContext != nullptr)
                playbackContext->addWaveInputDeviceInstance (*wave);
        }
    }

    const auto instances = edit.getAllInputDevices();
    logInputs ("Found " + juce::String (instances.size()) + " listener input devices:");

    for (auto* instance : instances)
        juce::Logger::writeToLog ("  " + describeInputDevice (instance->owner));

    // The index counts only the wave instances that are given a target, so they take the positions
    // 0, 1, 2 in order.
    int index = 0;

    for (auto* instance : instances)
    {
        logInputs ("Input device name: " + describeInputDevice (instance->owner));

        // Non-wave inputs, or a missing audio track, leave the instance's targets untouched.
        if (instance->owner.getDeviceType() != daw::InputDevice::waveDevice || track == nullptr)
            continue;

        // Existing targets are cleared first, so each wave input feeds only the listener track.
        instance->removeAllTargets (&edit.getUndoManager());
        logInputs ("Input device type is waveDevice");

        const auto targets = instance->getTargetTracks();
        logInputs ("Found " + juce::String (targets.size()) + " target tracks: ");

        for (auto* target : targets)
            juce::Logger::writeToLog ("  " + target->getName());

        logInputs ("Set target track to \"" + track->getName() + "\"");
        instance->setTargetTrack (*track, index++, true, &edit.getUndoManager());
        instance->setRecordingEnabled (*track, true);

        // Flipping only when end-to-end is enabled always leaves it off.
        if (instance->owner.isEndToEndEnabled())
            instance->owner.flipEndToEnd();
    }

    edit.restartPlayback();
}
