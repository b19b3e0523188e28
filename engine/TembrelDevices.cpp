#include "engine/Tembrel.h"
#include "engine/devices/MidiDeviceEntries.h"

#include "daw/daw.h"

std::string Tembrel::getDevicesJson (bool includeAudio, bool includeMidi)
{
    return deviceLists.toJson (includeAudio, includeMidi);
}

bool Tembrel::updateAudioDeviceList (bool)
{
    const bool waitingForLostDevice = engine->getDeviceManager().getDeviceLossWatch().isWaitingForDevice();
    return deviceLists.updateAudio (getAudioDeviceManager(), waitingForLostDevice, [this] { resetListenerAudioTrackInputs(); });
}

bool Tembrel::updateMidiDeviceList (bool force)
{
    // The one poll of the MIDI ports: the multitrack engine's inputs (new ports get a device, gone
    // ones lose theirs) and the lists the "devices" reply shows.
    const bool inputsChanged = engine->getDeviceManager().rescanMidiInputDevices();
    const bool changed = deviceLists.updateMidi (getAudioDeviceManager()) || inputsChanged;

    if (changed || force)
    {
        updateMidiInputs();
        juce::Logger::writeToLog ("MIDI device list changed");
    }

    return changed;
}

void Tembrel::updateMidiInputs()
{
    juce::Logger::writeToLog ("MIDI inputs updated");

    if (virtualMidiInput == nullptr)
        return;

    juce::StringArray names;

    for (auto& entry : getMidiInputEntries (getAudioDeviceManager()))
        if (entry.active)
            names.add (entry.name);

    // One call, so a message arriving meanwhile never sees an empty list.
    virtualMidiInput->setSourceDeviceNames (names);
}
