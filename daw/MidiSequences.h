#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/*  Building and pairing juce::MidiMessageSequences in time linear in their events. JUCE's own
    ways search: updateMatchedPairs looks ahead from each note-on for its note-off, addEvent looks
    back from the end for an event's place, and copying a paired sequence looks for each note-off
    again. MIDI from a client can hold a million events, for which those searches take minutes. */

namespace daw
{

/** Pairs every note-on with the note-off that ends it, giving what
    juce::MidiMessageSequence::updateMatchedPairs gives: a note-on whose key and channel sound
    again before a note-off gets a note-off inserted at the time of that next note-on, and a
    note-on that no note-off follows stays unpaired. The events must be in time order. */
void matchNotePairs (juce::MidiMessageSequence&);

/** A copy of the sequence's events without their pairing (which a copy would search for). */
juce::MidiMessageSequence withoutNotePairs (const juce::MidiMessageSequence&);

/** The messages as a sequence in time order; messages of equal time keep their order, as
    adding them one by one with addEvent would leave them. */
juce::MidiMessageSequence sequenceInTimeOrder (std::vector<juce::MidiMessage> messages);

} // namespace daw
