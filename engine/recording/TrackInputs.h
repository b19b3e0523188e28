#pragma once

#include "engine/EditWrapper.h"

#include "daw/daw.h"

#include <vector>

/** Lookups of the input-device instances that feed a track in an edit's playback context (none
    without one), and the arming and monitoring of a track. Message thread. The index is the
    destination's index on the track. */

/** The device as the input log lines show it: name, type text and device-type number. */
juce::String describeInputDevice (const daw::InputDevice& device);

/** The first instance that has the track among its targets (any index), enabled or not. */
daw::InputDeviceInstance* getTrackInputDeviceInstance (daw::AudioTrack& track, EditWrapper& edit);

/** Every instance of an enabled device that has the track among its targets, in order. */
std::vector<daw::InputDeviceInstance*> getTrackInputDeviceInstances (daw::AudioTrack& track, EditWrapper& edit);

void setTrackArmed (daw::AudioTrack& track, bool arm, int index);
bool isTrackArmed (daw::AudioTrack& track, int index);
bool isTrackMonitoringInput (daw::AudioTrack& track, int index);
void setTrackInputMonitoring (daw::AudioTrack& track, bool on, int index);
bool trackHasInputDevice (daw::AudioTrack& track, int index);
