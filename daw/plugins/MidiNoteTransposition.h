#pragma once

namespace daw
{

class MidiMessageArray;

/** Moves every note-on, note-off and polyphonic aftertouch by `semitones`, in place; a note moved
    outside 0..127 is removed. Audio thread, no allocation. */
void transposeNotes (MidiMessageArray&, int semitones) noexcept;

} // namespace daw
