/*
 * Checks writeMidiNotesJson, which streams a MIDI list's notes as a JSON array in list order.
 * Positions and lengths use default stream format, and note number and velocity are written as
 * integers.
 */
#include "engine/json/MidiNotesJson.h"

#include "daw/model/MidiList.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
    std::string notesJson (const daw::MidiList& list)
    {
        std::ostringstream out;
        writeMidiNotesJson (out, list);
        return out.str();
    }

    TEST (MidiNotesJson, ListWithoutNotesIsAnEmptyArray)
    {
        daw::MidiList list (juce::ValueTree ("SEQUENCE"));
        EXPECT_EQ (notesJson (list), "[]");
    }

    TEST (MidiNotesJson, NotesInListOrderWithBeatsInStreamFormatAndIntegers)
    {
        daw::MidiList list (juce::ValueTree ("SEQUENCE"));
        list.addNote (60, daw::BeatPosition::fromBeats (1.5), daw::BeatDuration::fromBeats (0.25), 100);
        // This note starts before the first one, so the expected text shows that list order is
        // kept. Stream format writes its length 2.0 as 2 and its start as 0.333333.
        list.addNote (7, daw::BeatPosition::fromBeats (1.0 / 3.0), daw::BeatDuration::fromBeats (2.0), 10);

        // Note number 7 and velocity 10 must come out as numbers, never as control characters.
        EXPECT_EQ (notesJson (list),
                   "[{\"pos\":1.5,\"len\":0.25,\"f0\":60,\"vel\":100},"
                   "{\"pos\":0.333333,\"len\":2,\"f0\":7,\"vel\":10}]");
    }
}
