/*
 * Builds and pairs juce::MidiMessageSequences in one pass over their events. matchNotePairs walks
 * a time-ordered sequence once. It copies every event into a fresh sequence and links each note-on
 * to its note-off through a table holding the note-on still waiting per channel and key, then
 * swaps the result in. withoutNotePairs and sequenceInTimeOrder build sequences by appending
 * events already in time order.
 */
#include "daw/MidiSequences.h"

#include <algorithm>
#include <array>

namespace daw
{

void matchNotePairs (juce::MidiMessageSequence& sequence)
{
    // The note-on of each channel and key still waiting for its end; at most one, as a second
    // note-on of the key ends the first.
    std::array<juce::MidiMessageSequence::MidiEventHolder*, 16 * 128> sounding {};
    juce::MidiMessageSequence paired;

    for (auto* event : sequence)
    {
        const auto& m = event->message;

        if (! m.isNoteOnOrOff())
        {
            paired.addEvent (m);
            continue;
        }

        // Channels 1 to 16 and keys 0 to 127 map to slots 0 to 2047; channel 2, key 60 gives 1 *
        // 128 + 60 = 188.
        auto& waiting = sounding[(size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber())];

        if (m.isNoteOn())
        {
            // A repeated note-on ends the earlier note at the new note-on's time; that note-off is
            // added before the new note-on.
            if (waiting != nullptr)
                waiting->noteOffObject = paired.addEvent (juce::MidiMessage::noteOff (m.getChannel(), m.getNoteNumber())
                                                              .withTimeStamp (m.getTimeStamp()));

            waiting = paired.addEvent (m);
        }
        else
        {
            // A note-off with no waiting note-on is still copied, just left unpaired.
            auto* off = paired.addEvent (m);

            if (waiting != nullptr)
                waiting->noteOffObject = off;

            waiting = nullptr;
        }
    }

    // The swap hands the paired events to the caller's sequence, and the old events go with the
    // local one.
    sequence.swapWith (paired);
}

juce::MidiMessageSequence withoutNotePairs (const juce::MidiMessageSequence& sequence)
{
    juce::MidiMessageSequence copy;

    for (auto* event : sequence)
        copy.addEvent (event->message);

    return copy;
}

juce::MidiMessageSequence sequenceInTimeOrder (std::vector<juce::MidiMessage> messages)
{
    // stable_sort keeps messages of equal time in the order given, and appending the sorted
    // messages keeps that order in the sequence.
    std::stable_sort (messages.begin(), messages.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        return a.getTimeStamp() < b.getTimeStamp();
    });

    juce::MidiMessageSequence sequence;

    for (auto& m : messages)
        sequence.addEvent (m);

    return sequence;
}

} // namespace daw
