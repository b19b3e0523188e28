/*
 * Carries MIDI from producer threads to the audio thread through a fixed ring of entries indexed
 * by a juce::AbstractFifo. push copies the raw bytes, source and arrival time into the next free
 * slot under the writer lock. The audio thread drains slots either all at once or up to the end of
 * a block. Entries older than maxAgeSeconds are consumed but not delivered.
 */
#include "daw/model/LiveMidiFifo.h"
#include "daw/MidiMessageArray.h"
#include "daw/MonotonicClock.h"

#include <cmath>

namespace daw
{

bool LiveMidiFifo::push (const juce::MidiMessage& message, int sourceId)
{
    return push (message, sourceId, monotonicSeconds());
}

bool LiveMidiFifo::push (const juce::MidiMessage& message, int sourceId, double arrivalSeconds)
{
    const auto size = message.getRawDataSize();

    // Empty messages and messages longer than an entry's fixed buffer are refused rather than cut
    // short.
    if (size <= 0 || size > maxMessageBytes)
        return false;

    // The lock serialises producers only, since AbstractFifo allows a single writer; the reader
    // takes no lock.
    const juce::SpinLock::ScopedLockType sl (writerLock);
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    // Only one slot was asked for, so it lies in whichever of the two blocks is non-empty.
    auto& e = entries[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    e.size = size;
    e.sourceId = sourceId;
    e.arrival = arrivalSeconds;
    std::copy (message.getRawData(), message.getRawData() + size, e.data.begin());
    return true;
}

void LiveMidiFifo::popAllInto (MidiMessageArray& dest, double timeStamp) noexcept
{
    // The read scope releases the slots when it is destroyed at the end, after both blocks are
    // copied.
    const auto scope = fifo.read (fifo.getNumReady());
    // Here age is judged against the current clock; popArrivedInto judges it against the block's
    // start.
    const auto oldest = monotonicSeconds() - maxAgeSeconds;

    auto take = [&] (int start, int num)
    {
        for (int i = start; i < start + num; ++i)
        {
            const auto& e = entries[(size_t) i];

            if (e.arrival >= oldest)
                dest.add (e.data.data(), e.size, timeStamp, e.sourceId);
        }
    };

    take (scope.startIndex1, scope.blockSize1);
    take (scope.startIndex2, scope.blockSize2);
}

void LiveMidiFifo::popArrivedInto (MidiMessageArray& dest, double startSeconds, int numSamples,
                                   double sampleRate) noexcept
{
    if (numSamples <= 0 || sampleRate <= 0)
        return;

    const auto endSeconds = startSeconds + numSamples / sampleRate;
    const auto oldest = startSeconds - maxAgeSeconds;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // The read is prepared by hand so that only the messages taken are released; later arrivals
    // stay for the next block.
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

    int numTaken = 0;

    auto take = [&] (int start, int num)
    {
        for (int i = start; i < start + num; ++i)
        {
            const auto& e = entries[(size_t) i];

            // The first message that arrives after this stretch holds back all that follow it, so
            // that the order in which messages arrived is the order in which they play.
            if (e.arrival >= endSeconds)
                return false;

            // Stale messages still count as taken, so they leave the fifo.
            ++numTaken;

            if (e.arrival < oldest)
                continue;

            // The small bias keeps an arrival that lies exactly on a sample from rounding down to
            // the one before it.
            const auto sample = std::floor ((e.arrival - startSeconds) * sampleRate + 1.0e-6);
            // At 48000 Hz with startSeconds 10.0, an arrival at 10.001 lands on sample 48. An
            // arrival before startSeconds gives a negative sample, which is clamped to 0.
            dest.add (e.data.data(), e.size, juce::jlimit (0.0, (double) (numSamples - 1), sample), e.sourceId);
        }

        return true;
    };

    // The second block is read only if the first was taken to its end.
    if (take (start1, size1))
        take (start2, size2);

    fifo.finishedRead (numTaken);
}

void LiveMidiFifo::clear() noexcept
{
    // Reading every ready slot and discarding the scope releases them all.
    const auto scope = fifo.read (fifo.getNumReady());
    juce::ignoreUnused (scope);
}

} // namespace daw
