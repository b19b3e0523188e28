/*
 * Tests daw::matchNotePairs, daw::withoutNotePairs and daw::sequenceInTimeOrder against JUCE's own
 * MidiMessageSequence behaviour. Sequences are compared through describe, so two sequences match
 * only when their bytes, times and note-on pairings all agree. Random sequences from fixed seeds
 * keep each run the same, and they mix the cases that make pairing hard.
 */
#include "daw/MidiSequences.h"

#include <gtest/gtest.h>

namespace
{
    /** Each event as text, with the index of the event its note-on is paired with (-1: none). */
    std::vector<std::string> describe (const juce::MidiMessageSequence& sequence)
    {
        std::vector<std::string> out;

        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            const auto& m = sequence.getEventPointer (i)->message;
            // The index from getIndexOfMatchingKeyUp is part of the text, so the pairing is
            // compared along with each message.
            out.push_back (juce::String::toHexString (m.getRawData(), m.getRawDataSize()).toStdString()
                           + " @" + std::to_string (m.getTimeStamp())
                           + " -> " + std::to_string (sequence.getIndexOfMatchingKeyUp (i)));
        }

        return out;
    }

    /** Notes and controllers on a few keys and channels, in time order, with repeated note-ons,
        note-offs without note-ons and note-ons without note-offs among them. */
    juce::MidiMessageSequence randomSequence (juce::Random& random, int numEvents)
    {
        juce::MidiMessageSequence sequence;
        double time = 0.0;

        for (int i = 0; i < numEvents; ++i)
        {
            // Steps of 0, 1 or 2 make many events share a time.
            time += random.nextInt (3);
            // Two channels and four keys make notes on the same key but different channels pair
            // separately.
            const int channel = 1 + random.nextInt (2);
            const int key = 60 + random.nextInt (4);

            switch (random.nextInt (5))
            {
                case 0:  sequence.addEvent (juce::MidiMessage::noteOff (channel, key).withTimeStamp (time)); break;
                // A note-on with velocity 0, which pairing must treat as a note-off.
                case 1:  sequence.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 0).withTimeStamp (time)); break;
                // The key is used as a controller number, so controllers share numbers with the
                // notes but must never be paired.
                case 2:  sequence.addEvent (juce::MidiMessage::controllerEvent (channel, key, 1).withTimeStamp (time)); break;
                // Two of the five kinds are sounding note-ons, so notes often repeat before an
                // off.
                default: sequence.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 90).withTimeStamp (time)); break;
            }
        }

        return sequence;
    }
}

TEST (MidiSequences, PairingGivesWhatJucePairingGives)
{
    juce::Random random (42);

    for (int round = 0; round < 200; ++round)
    {
        // The copy is made before either pairing, so both functions start from the same events.
        auto ours = randomSequence (random, 1 + random.nextInt (60));
        auto juces = ours;
        juces.updateMatchedPairs();
        daw::matchNotePairs (ours);

        ASSERT_EQ (describe (ours), describe (juces)) << "round " << round;
    }
}

TEST (MidiSequences, ARepeatedNoteIsEndedWhereItSoundsAgainAndALastNoteStaysOpen)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0.0));
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (2.0));
    sequence.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100).withTimeStamp (3.0));
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (4.0));
    // The repeated note-on at 2.0 gets a note-off inserted at 2.0 before it, so the events become
    // 5. Index 2 is then the second channel-1 note, which pairs with the off at 4.0. Index 3 is
    // the channel-2 note, which has no off and stays open.
    daw::matchNotePairs (sequence);

    ASSERT_EQ (sequence.getNumEvents(), 5);
    EXPECT_DOUBLE_EQ (sequence.getTimeOfMatchingKeyUp (0), 2.0);
    EXPECT_TRUE (sequence.getEventPointer (1)->message.isNoteOff());
    EXPECT_DOUBLE_EQ (sequence.getTimeOfMatchingKeyUp (2), 4.0);
    EXPECT_EQ (sequence.getIndexOfMatchingKeyUp (3), -1);
}

TEST (MidiSequences, ACopyWithoutPairsKeepsEveryEvent)
{
    juce::Random random (7);
    auto paired = randomSequence (random, 100);
    daw::matchNotePairs (paired);
    // The copy must keep every message and time but have no note-off links.
    const auto copy = daw::withoutNotePairs (paired);

    ASSERT_EQ (copy.getNumEvents(), paired.getNumEvents());

    for (int i = 0; i < copy.getNumEvents(); ++i)
    {
        EXPECT_TRUE (copy.getEventPointer (i)->message.getDescription() == paired.getEventPointer (i)->message.getDescription());
        EXPECT_DOUBLE_EQ (copy.getEventPointer (i)->message.getTimeStamp(), paired.getEventPointer (i)->message.getTimeStamp());
        EXPECT_EQ (copy.getEventPointer (i)->noteOffObject, nullptr);
    }
}

TEST (MidiSequences, InTimeOrderMessagesOfOneTimeKeepTheirOrderAsAddEventLeavesThem)
{
    juce::Random random (3);
    std::vector<juce::MidiMessage> messages;
    juce::MidiMessageSequence added;

    for (int i = 0; i < 300; ++i)
    {
        // Times 0 to 19 make many ties. Controller number i % 128 and value i / 128 make every
        // message distinct, so any reordering within a tie shows in describe.
        auto m = juce::MidiMessage::controllerEvent (1, i % 128, i / 128).withTimeStamp (random.nextInt (20));
        messages.push_back (m);
        added.addEvent (m);
    }

    EXPECT_EQ (describe (daw::sequenceInTimeOrder (messages)), describe (added));
}
