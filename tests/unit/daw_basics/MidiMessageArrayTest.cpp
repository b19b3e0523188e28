/*
 * Tests daw::MidiMessageArray: mixed short and system-exclusive messages keep all their bytes,
 * adding beyond maxMessages is refused and counted as dropped, and sorting keeps messages of equal
 * time in the order they were added.
 */
#include "daw/MidiMessageArray.h"

#include <gtest/gtest.h>

TEST (MidiMessageArray, keepsShortAndLongMessagesWithoutLosingBytes)
{
    daw::MidiMessageArray array;
    const juce::uint8 sysex[] = { 0xF0, 0x7E, 0x7F, 0x08, 0x07, 0x01, 0x02, 0x01, 0x3C, 0x3C, 0x1F, 0x7F, 0xF7 };

    // The note-on is added at a later time than the 13-byte sysex, so sorting must move the sysex
    // to the front intact.
    ASSERT_TRUE (array.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5.0));
    ASSERT_TRUE (array.add (sysex, (int) sizeof (sysex), 2.0));
    array.sortByTimestamp();

    ASSERT_EQ (array.size(), 2);
    EXPECT_EQ (array[0].size, (int) sizeof (sysex));
    EXPECT_TRUE (std::equal (sysex, sysex + sizeof (sysex), array.getRawData (0)));
    EXPECT_EQ (array.getRawData (1)[0], 0x90);
    EXPECT_DOUBLE_EQ (array[1].timeStamp, 5.0);
}

TEST (MidiMessageArray, dropsWhatDoesNotFitAndCountsIt)
{
    daw::MidiMessageArray array;
    const juce::uint8 noteOn[] = { 0x90, 60, 100 };

    for (int i = 0; i < daw::MidiMessageArray::maxMessages; ++i)
        ASSERT_TRUE (array.add (noteOn, 3, i));

    // The earlier timestamp does not help; the array refuses by count, not by time.
    EXPECT_FALSE (array.add (noteOn, 3, 0.0));
    EXPECT_EQ (array.getNumDropped(), 1);
    EXPECT_EQ (array.size(), daw::MidiMessageArray::maxMessages);
}

TEST (MidiMessageArray, sortIsStableForEqualTimes)
{
    daw::MidiMessageArray array;
    for (int note = 60; note < 64; ++note)
        array.add (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 3.0);
    // The note-off at 1.0 must sort first, with notes 60 to 63 following in the order they were
    // added.
    array.add (juce::MidiMessage::noteOff (1, 10), 1.0);
    array.sortByTimestamp();

    EXPECT_EQ (array.getRawData (0)[1], 10);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ (array.getRawData (i)[1], 59 + i);
}
