#pragma once

namespace daw
{

class MidiMessageArray;

/** Multiplies the velocity of every note-on and note-off in the array by a gain, rounded to the
    nearest step and held within 0..127. Other messages are untouched. Audio-thread safe. */
void scaleNoteVelocities (MidiMessageArray&, float gain) noexcept;

} // namespace daw
