/*
 * Reads and writes per-track settings kept as properties on a track's state tree, and queries the
 * track's plugins. setDrumTrack keeps the drum flag and the volume plugin's apply-to-MIDI switch
 * together. Properties are set without an undo manager.
 */
#include "engine/layout/TrackProperties.h"

#include "daw/daw.h"

namespace
{
    const juce::Identifier midiChannelProperty ("midiChannel");
    const juce::Identifier drumsProperty ("drums");
}

int getTrackMidiChannel (const daw::Track* track)
{
    if (track == nullptr)
        return 0;

    // A track without the property reads 0, the same as no track at all.
    return (int) track->state.getProperty (midiChannelProperty, 0);
}

void setTrackMidiChannel (daw::Track& track, int channel)
{
    track.state.setProperty (midiChannelProperty, channel, nullptr);
}

bool isDrumTrack (const daw::Track* track)
{
    if (track == nullptr)
        return false;

    return (bool) track->state.getProperty (drumsProperty, false);
}

void setApplyVolumeToMidi (daw::AudioTrack& track, bool apply)
{
    if (auto* volume = track.getVolumePlugin())
        if (volume->getApplyToMidi() != apply)
            volume->setApplyToMidi (apply);
}

bool setDrumTrack (daw::AudioTrack& track, bool drums)
{
    if (drums == isDrumTrack (&track))
        return false;

    track.state.setProperty (drumsProperty, drums, nullptr);
    // Reached only after a real change, because the early return leaves both the flag and the
    // switch alone when the flag already matches.
    setApplyVolumeToMidi (track, drums);
    return true;
}

bool trackHasSynth (daw::AudioTrack& track)
{
    for (auto* plugin : track.pluginList)
        if (plugin != nullptr && plugin->isSynth())
            return true;

    return false;
}
