/*
 * Tests the multi-producer MIDI FIFO. push copies a message with a time into a fixed ring of
 * MidiInputFifo::capacity slots and reports false when it cannot. popAllInto and popAll drain
 * every ready entry in arrival order. The tests check that draining, when flagged as the audio
 * thread, makes no heap allocations and takes no locks. They also check that refused messages are
 * counted and that concurrent producers lose nothing.
 */
#include "AudioThreadChecks.h"

#include "daw/devices/MidiInputFifo.h"

#include <gtest/gtest.h>

#include <thread>

using daw::MidiInputFifo;

TEST (MidiInputFifo, DeliversMessagesInArrivalOrderAtTheGivenSample)
{
    MidiInputFifo fifo;
    const juce::uint8 retune[] = { 0x7E, 0x7F, 0x08, 0x07, 0x01, 0x02, 0x01, 0x3C, 0x3C, 0x1F, 0x7F };

    ASSERT_TRUE (fifo.push (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 1.0));
    ASSERT_TRUE (fifo.push (juce::MidiMessage::createSysExMessage (retune, (int) sizeof (retune)), 1.5));
    ASSERT_TRUE (fifo.push (juce::MidiMessage::noteOff (2, 60), 2.0));

    // The array is created before the counters are reset, so its own heap allocation is not
    // counted against the drain.
    auto array = std::make_unique<daw::MidiMessageArray>();
    audiothreadchecks::reset();
    {
        audiothreadchecks::ScopedAudioThread flag;
        // The pushed times of 1.0, 1.5 and 2.0 are ignored. Each entry is stamped with the given
        // 17.0 and source id 5, as the checks below confirm.
        EXPECT_EQ (fifo.popAllInto (*array, 17.0, 5), 3);
    }
    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);

    ASSERT_EQ (array->size(), 3);
    EXPECT_EQ ((*array)[0].timeStamp, 17.0);
    EXPECT_EQ ((*array)[0].sourceId, 5);
    EXPECT_TRUE (array->toMidiMessage (0).isNoteOn());
    // The 11 payload bytes gain the 0xF0 start and 0xF7 end bytes added by createSysExMessage,
    // giving 13. Payload byte 9 therefore sits at raw index 10.
    EXPECT_EQ ((*array)[1].size, 13);
    EXPECT_EQ (array->getRawData (1)[0], 0xF0);
    EXPECT_EQ (array->getRawData (1)[10], 0x1F);
    EXPECT_TRUE (array->toMidiMessage (2).isNoteOff());
    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (MidiInputFifo, DropsWhatDoesNotFitAndCountsIt)
{
    MidiInputFifo fifo;
    juce::HeapBlock<juce::uint8> big (100, true);
    // A 100-byte system exclusive message is refused outright. It still counts as one drop, which
    // is the leading 1 in the drop count below.
    EXPECT_FALSE (fifo.push (juce::MidiMessage::createSysExMessage (big, 100), 0.0));

    int accepted = 0;

    for (int i = 0; i < MidiInputFifo::capacity + 10; ++i)
        accepted += fifo.push (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0) ? 1 : 0;

    EXPECT_EQ (accepted, MidiInputFifo::capacity - 1);   // one slot stays free in a ring buffer
    // With capacity + 10 attempts and capacity - 1 accepted, 11 note-ons are dropped. Adding the
    // refused message gives 12 in all.
    EXPECT_EQ (fifo.getNumDropped(), 1 + (MidiInputFifo::capacity + 10 - accepted));

    fifo.clear();
    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (MidiInputFifo, SeveralProducersLoseNothing)
{
    MidiInputFifo fifo;
    std::atomic<bool> done { false };
    std::atomic<int> received { 0 };

    std::thread consumer ([&]
    {
        audiothreadchecks::ScopedAudioThread flag;

        // After done is set, the loop keeps going until getNumReady is zero, so messages pushed
        // just before the producers joined are still counted.
        while (! done.load() || fifo.getNumReady() > 0)
            received += fifo.popAll ([] (const MidiInputFifo::Entry&) {});
    });

    audiothreadchecks::reset();
    std::vector<std::thread> producers;

    for (int p = 0; p < 3; ++p)
        producers.emplace_back ([&]
        {
            // A refused push is retried after a yield, so every one of the 3 × 2000 = 6000 notes
            // arrives exactly once.
            for (int i = 0; i < 2000; ++i)
                while (! fifo.push (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0))
                    std::this_thread::yield();
        });

    for (auto& t : producers)
        t.join();

    done = true;
    consumer.join();

    EXPECT_EQ (received.load(), 6000);
    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);
}
