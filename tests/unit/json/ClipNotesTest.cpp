/*
 * Checks that clipNotesOf copies a MIDI list's notes into plain records in list order, and that
 * midiClipNotification wraps them in a "midiClip" message. In that message both beat values are
 * written with six decimals.
 */
#include "engine/clips/ClipNotes.h"

#include "daw/model/MidiList.h"

#include <gtest/gtest.h>

namespace
{
    TEST (ClipNotes, ListWithoutNotesHasNone)
    {
        daw::MidiList list (juce::ValueTree ("SEQUENCE"));
        EXPECT_TRUE (clipNotesOf (list).empty());
        EXPECT_EQ (midiClipNotification (clipNotesOf (list)), R"({"msg":"midiClip","clip":[]})");
    }

    TEST (ClipNotes, NotesInListOrderWithBeatsAndNumbers)
    {
        daw::MidiList list (juce::ValueTree ("SEQUENCE"));
        list.addNote (60, daw::BeatPosition::fromBeats (1.5), daw::BeatDuration::fromBeats (0.25), 100);
        // This note starts before the first one, so the expected order shows that notes keep
        // insertion order and are not sorted by start.
        list.addNote (7, daw::BeatPosition::fromBeats (1.0 / 3.0), daw::BeatDuration::fromBeats (2.0), 10);

        const auto notes = clipNotesOf (list);
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (notes[0].noteNumber, 60);
        EXPECT_DOUBLE_EQ (notes[1].startBeat, 1.0 / 3.0);
        EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 2.0);
        EXPECT_EQ (notes[1].velocity, 10);

        // Note number 7 and velocity 10 come out as numbers, never as control characters.
        EXPECT_EQ (midiClipNotification (notes),
                   "{\"msg\":\"midiClip\",\"clip\":[{\"pos\":1.500000,\"len\":0.250000,\"f0\":60,\"vel\":100},"
                   "{\"pos\":0.333333,\"len\":2.000000,\"f0\":7,\"vel\":10}]}");
    }
}
