#pragma once

#include "protocol/Notifications.h"

#include <vector>

namespace daw { class MidiList; }

/** The notes of a clip's MIDI list as the "midiClip" notification reports them, in the list's own
    note order: start and length in beats, note number and velocity. */
std::vector<ClipNote> clipNotesOf (const daw::MidiList&);
