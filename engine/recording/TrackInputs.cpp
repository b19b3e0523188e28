/*
 * Finds, arms and monitors the edit's input device instances that feed an audio track. The
 * functions that take an index act on the list from instancesAt: arming sets every instance in it,
 * while the armed and monitoring reads look only at the first. The lookups without an index call
 * isOnTargetTrack with the track alone and log each instance they visit.
 */
#include "engine/recording/TrackInputs.h"

namespace
{
    /** The instances of the track's edit that feed the track at this index, in order. */
    juce::Array<daw::InputDeviceInstance*> instancesAt (daw::AudioTrack& track, int index)
    {
        juce::Array<daw::InputDeviceInstance*> result;

        for (auto* instance : track.edit.getAllInputDevices())
            if (instance->isOnTargetTrack (track, index))
                result.add (instance);

        return result;
    }
}

juce::String describeInputDevice (const daw::InputDevice& device)
{
    // Log text: the device's name, its type text, and its device type enumerator as an integer in
    // brackets.
    return device.getName() + " type: " + device.getType() + " (" + juce::String ((int) device.getDeviceType()) + ")";
}

daw::InputDeviceInstance* getTrackInputDeviceInstance (daw::AudioTrack& track, EditWrapper& edit)
{
    for (auto* instance : edit.getAllInputDevices())
    {
        juce::Logger::writeToLog ("getTrackInputDeviceInstance instance name: " + describeInputDevice (instance->owner));

        if (instance->isOnTargetTrack (track))
        {
            juce::Logger::writeToLog ("getTrackInputDeviceInstance returning " + instance->owner.getName());
            return instance;
        }
    }

    return nullptr;
}

std::vector<daw::InputDeviceInstance*> getTrackInputDeviceInstances (daw::AudioTrack& track, EditWrapper& edit)
{
    std::vector<daw::InputDeviceInstance*> result;

    for (auto* instance : edit.getAllInputDevices())
    {
        juce::Logger::writeToLog ("getTrackInputDeviceInstances instance name: " + describeInputDevice (instance->owner));

        // Unlike getTrackInputDeviceInstance, this skips instances whose device is disabled and
        // collects every match instead of stopping at the first.
        if (instance->isOnTargetTrack (track) && instance->owner.isEnabled())
        {
            juce::Logger::writeToLog ("getTrackInputDeviceInstances returning " + instance->owner.getName());
            result.push_back (instance);
        }
    }

    return result;
}

void setTrackArmed (daw::AudioTrack& track, bool arm, int index)
{
    for (auto* instance : instancesAt (track, index))
        instance->setRecordingEnabled (track, arm);
}

bool isTrackArmed (daw::AudioTrack& track, int index)
{
    auto instances = instancesAt (track, index);
    return ! instances.isEmpty() && instances.getFirst()->isRecordingEnabled (track);
}

bool isTrackMonitoringInput (daw::AudioTrack& track, int index)
{
    auto instances = instancesAt (track, index);
    return ! instances.isEmpty() && instances.getFirst()->owner.isEndToEndEnabled();
}

void setTrackInputMonitoring (daw::AudioTrack& track, bool on, int index)
{
    // flipEndToEnd toggles rather than sets, so the current state is compared first; flipping when
    // it already matches would turn monitoring the wrong way. The state read is the first
    // instance's, while the owner of every instance in the list is flipped.
    if (isTrackMonitoringInput (track, index) == on)
        return;

    for (auto* instance : instancesAt (track, index))
        instance->owner.flipEndToEnd();
}

bool trackHasInputDevice (daw::AudioTrack& track, int index)
{
    return ! instancesAt (track, index).isEmpty();
}
