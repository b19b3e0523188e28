#pragma once

#include <ostream>
#include <string>

namespace daw { class MidiList; }

/** Writes the notes of a clip's MIDI list as [{"pos":P,"len":L,"f0":N,"vel":V},...]: start and
    length in beats in the stream's default number format, note number and velocity as integers,
    in the list's own note order; [] for a list without notes. */
std::ostream& writeMidiNotesJson (std::ostream&, const daw::MidiList&);

/** The same note list as a text. */
std::string midiNotesJson (const daw::MidiList&);
