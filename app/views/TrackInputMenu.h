#pragma once

#include "daw/daw.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The input menu of an audio track's "I" button: input monitoring, then the wave inputs
    (ids from 1) and the physical MIDI inputs (ids from 100) of the edit's playback context, the
    ones feeding this track ticked. Choosing an input routes it to the track alone. */
class TrackInputMenu
{
public:
    TrackInputMenu (daw::AudioTrack&, bool showWaveDevices, bool showMidiDevices);

    static constexpr int monitoringId = 1000;
    static constexpr int firstWaveId = 1;
    static constexpr int firstMidiId = 100;

    juce::PopupMenu build() const;

    /** Acts on a chosen item id; 0 (dismissed) does nothing. */
    void apply (int chosenId) const;

private:
    daw::AudioTrack& track;
    bool showWaveDevices, showMidiDevices;

    /** The context's instances of one device type, in the edit's order. */
    juce::Array<daw::InputDeviceInstance*> instancesOfType (daw::InputDevice::DeviceType) const;
    void addInputItems (juce::PopupMenu&, daw::InputDevice::DeviceType, int firstId) const;
};
