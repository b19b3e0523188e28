#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The channel (1 to 16) of the first event in the sequence that is a channel message, or 0 when
    the sequence holds none (empty, or system messages only). An event whose first byte is no
    status byte carries no channel and is skipped like a system message. */
int firstMidiChannel (const juce::MidiMessageSequence& sequence);
