/*
 * Builds a popup menu of an audio track's input monitoring and the edit's wave and MIDI inputs,
 * then turns the picked id back into an action on the track. Input items are numbered
 * consecutively from a per-type first id in instancesOfType's order, so apply finds an input by
 * its position in a fresh call.
 */
#include "app/views/TrackInputMenu.h"
#include "engine/recording/TrackInputs.h"

TrackInputMenu::TrackInputMenu (daw::AudioTrack& t, bool wave, bool midi)
    : track (t), showWaveDevices (wave), showMidiDevices (midi)
{
}

juce::Array<daw::InputDeviceInstance*> TrackInputMenu::instancesOfType (daw::InputDevice::DeviceType type) const
{
    juce::Array<daw::InputDeviceInstance*> result;

    for (auto* instance : track.edit.getAllInputDevices())
        if (instance->owner.getDeviceType() == type)
            result.add (instance);

    return result;
}

void TrackInputMenu::addInputItems (juce::PopupMenu& menu, daw::InputDevice::DeviceType type, int firstId) const
{
    int id = firstId;

    for (auto* instance : instancesOfType (type))
    {
        const auto targets = instance->getTargetTracks();
        // Ticked when this track is the first of the input's target tracks.
        menu.addItem (id++, instance->owner.getName(), true, targets.getFirst() == &track);
    }
}

juce::PopupMenu TrackInputMenu::build() const
{
    juce::PopupMenu menu;

    if (trackHasInputDevice (track, 0))
    {
        menu.addItem (monitoringId, "Input Monitoring", true, isTrackMonitoringInput (track, 0));
        menu.addSeparator();
    }

    if (showWaveDevices)
        addInputItems (menu, daw::InputDevice::waveDevice, firstWaveId);

    if (showMidiDevices)
    {
        menu.addSeparator();
        addInputItems (menu, daw::InputDevice::physicalMidiDevice, firstMidiId);
    }

    return menu;
}

void TrackInputMenu::apply (int chosenId) const
{
    if (chosenId == monitoringId)
    {
        setTrackInputMonitoring (track, ! isTrackMonitoringInput (track, 0), 0);
        return;
    }

    const auto routeChosen = [&] (daw::InputDevice::DeviceType type, int firstId)
    {
        // The index is chosenId minus firstId, so id 3 is the third wave input (index 2). An index
        // past the list yields nullptr from juce::Array, and nothing happens.
        if (auto* instance = instancesOfType (type)[chosenId - firstId])
            instance->setTargetTrack (track, 0, true, &track.edit.getUndoManager());
    };

    // MIDI is tested first because its ids, from 100 up, would also pass the wave test; monitoring
    // (1000) has returned already.
    if (chosenId >= firstMidiId)
        routeChosen (daw::InputDevice::physicalMidiDevice, firstMidiId);
    else if (chosenId >= firstWaveId)
        routeChosen (daw::InputDevice::waveDevice, firstWaveId);
}
