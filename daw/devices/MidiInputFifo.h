#pragma once

#include "daw/MidiMessageArray.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace daw
{

/** Carries MIDI from the threads where it arrives (MIDI input thread, message thread) to the audio
    thread. Several producers may push; they take a spin lock among themselves, which the audio
    thread never touches: it reads through the lock-free FIFO and never allocates, because every
    message is stored as raw bytes in a fixed slot. Messages longer than a slot (large system
    exclusive dumps) and messages that find the FIFO full are dropped and counted. */
class MidiInputFifo
{
public:
    static constexpr int capacity = 512;
    static constexpr int maxMessageBytes = 32;

    struct Entry
    {
        double arrivalSeconds = 0.0;
        int size = 0;
        std::array<juce::uint8, maxMessageBytes> data {};
    };

    MidiInputFifo() = default;

    /** Any thread but the audio thread. Returns false when the message was dropped. */
    bool push (const juce::MidiMessage&, double arrivalSeconds);

    /** Audio thread (the single consumer): moves every waiting message into the array, stamped
        with the given sample position. Returns how many were moved. */
    int popAllInto (MidiMessageArray&, double sampleTimeStamp, int sourceId = 0) noexcept;

    /** Audio thread (the single consumer): hands every waiting entry to f, oldest first. */
    template <typename Function>
    int popAll (Function&& f) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        for (int i = 0; i < size1; ++i)
            f (entries[(size_t) (start1 + i)]);

        for (int i = 0; i < size2; ++i)
            f (entries[(size_t) (start2 + i)]);

        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    /** Discards everything waiting (consumer side). */
    void clear() noexcept;

    int getNumReady() const noexcept                 { return fifo.getNumReady(); }
    int getNumDropped() const noexcept               { return numDropped.load(); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<Entry, capacity> entries {};
    juce::SpinLock producerLock;
    std::atomic<int> numDropped { 0 };
};

/** Seconds on the clock that stamps arriving MIDI (JUCE's high-resolution millisecond counter). */
double getMidiArrivalTimeNow() noexcept;

} // namespace daw
