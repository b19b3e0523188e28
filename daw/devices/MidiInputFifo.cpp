/*
 * Producers push MIDI by checking its size, taking the producer spin lock, claiming one slot from
 * the AbstractFifo and copying the raw bytes into it. The consumer side drains or discards entries
 * by advancing the read position. Arrival stamps come from getMidiArrivalTimeNow, in seconds.
 */
#include "daw/devices/MidiInputFifo.h"

#include <cstring>

namespace daw
{

bool MidiInputFifo::push (const juce::MidiMessage& message, double arrivalSeconds)
{
    const auto size = message.getRawDataSize();

    // This check runs before the lock, so an oversized message never holds up other producers. For
    // example, a 40-byte system exclusive message exceeds the 32-byte slot and is only counted as
    // dropped.
    if (size <= 0 || size > maxMessageBytes)
    {
        ++numDropped;
        return false;
    }

    // AbstractFifo allows one writer, so producers must take turns here.
    const juce::SpinLock::ScopedLockType sl (producerLock);

    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);

    // A request for one slot that yields none means the FIFO is full.
    if (size1 + size2 < 1)
    {
        ++numDropped;
        return false;
    }

    // Exactly one slot was asked for, so it lies in whichever block came back non-empty.
    auto& entry = entries[(size_t) (size1 > 0 ? start1 : start2)];
    entry.arrivalSeconds = arrivalSeconds;
    entry.size = size;
    std::memcpy (entry.data.data(), message.getRawData(), (size_t) size);
    // The write is published only after the copy, so the reader never sees a half-filled entry.
    fifo.finishedWrite (1);
    return true;
}

int MidiInputFifo::popAllInto (MidiMessageArray& dest, double sampleTimeStamp, int sourceId) noexcept
{
    return popAll ([&] (const Entry& e) { dest.add (e.data.data(), e.size, sampleTimeStamp, sourceId); });
}

void MidiInputFifo::clear() noexcept
{
    // Marking every ready entry as read discards them without touching their bytes.
    fifo.finishedRead (fifo.getNumReady());
}

double getMidiArrivalTimeNow() noexcept
{
    // The counter's 1500 ms becomes 1.5 s.
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

} // namespace daw
