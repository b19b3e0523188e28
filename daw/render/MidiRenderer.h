#pragma once

#include "daw/TimeTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace daw
{

class Edit;

/** Writes the MIDI that the marked tracks play over the range into a Standard MIDI file (type 1,
    960 ticks per quarter note, time 0 at the range start): a tempo track, then one track per
    marked audio track that has MIDI in the range. Writes nothing when no track has any. Message
    thread. Returns whether the file was written. */
bool renderMidiFile (const juce::File&, Edit&, TimeRange, const juce::BigInteger& tracksToDo);

} // namespace daw
