#pragma once

#include "daw/daw.h"

/** The MIDI channel (1 to 16) on which a track's MIDI reaches its synthesiser, kept in the track's
    state as "midiChannel"; 0 when none is given or there is no track. */
int getTrackMidiChannel (const daw::Track* track);
void setTrackMidiChannel (daw::Track& track, int channel);

/** A drum track ("drums") is routed on channel 10 and its volume fader scales its MIDI velocities. */
bool isDrumTrack (const daw::Track* track);

/** Sets "drums" and the volume plugin's apply-to-MIDI switch to match. Returns false, changing
    nothing, when the track already has that value. */
bool setDrumTrack (daw::AudioTrack& track, bool drums);

/** Switches the apply-to-MIDI setting of the track's volume plugin, when it has one. */
void setApplyVolumeToMidi (daw::AudioTrack& track, bool apply);

/** Whether any plugin of the track is a synthesiser: such a track plays its own MIDI. */
bool trackHasSynth (daw::AudioTrack& track);
