/*
 * Lists the current device type's input or output device names as AudioDeviceEntry values with
 * both integer fields zero.
 */
#include "AudioDeviceNames.h"

juce::Array<AudioDeviceEntry> getAudioDeviceNames (juce::AudioDeviceManager& deviceManager, bool wantInputNames)
{
    juce::Array<AudioDeviceEntry> entries;

    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        for (const auto& name : type->getDeviceNames (wantInputNames))
            entries.add ({ name, 0, 0 });

    return entries;
}
