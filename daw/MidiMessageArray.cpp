/*
 * Fills and reads a fixed-size message list without allocating. add copies up to 8 bytes into the
 * entry itself and longer messages into the shared byte pool, recording the offset, and readers
 * resolve the bytes through getRawData with the owning array. clear only resets counters, so later
 * adds overwrite old entries and pool bytes. mergeFrom re-adds another array's messages with
 * shifted stamps, and sortByTimestamp reorders the entries in place.
 */
#include "daw/MidiMessageArray.h"

namespace daw
{

const juce::uint8* MidiMessageArray::Message::getRawData (const MidiMessageArray& owner) const noexcept
{
    // A negative offset marks inline bytes; a pool offset only means something in the owner's
    // pool, which is why mergeFrom re-adds messages through add rather than copying entries.
    return poolOffset < 0 ? shortData.data() : owner.pool.data() + poolOffset;
}

void MidiMessageArray::clear() noexcept
{
    numMessages = 0;
    poolUsed = 0;
    numDropped = 0;
    isAllNotesOff = false;
}

bool MidiMessageArray::add (const juce::uint8* data, int numBytes, double timeStamp, int sourceId) noexcept
{
    // Every refusal, including null or empty data, is counted in numDropped.
    if (data == nullptr || numBytes <= 0 || numMessages >= maxMessages)
    {
        ++numDropped;
        return false;
    }

    auto& m = messages[(size_t) numMessages];

    if (numBytes <= (int) m.shortData.size())
    {
        std::copy (data, data + numBytes, m.shortData.begin());
        m.poolOffset = -1;
    }
    else
    {
        // Example: with 16380 pool bytes used, a 10-byte message needs 16390 > 16384 and is
        // dropped even though message slots remain.
        if (poolUsed + numBytes > poolBytes)
        {
            ++numDropped;
            return false;
        }

        std::copy (data, data + numBytes, pool.begin() + poolUsed);
        m.poolOffset = poolUsed;
        poolUsed += numBytes;
    }

    m.size = numBytes;
    m.timeStamp = timeStamp;
    m.sourceId = sourceId;
    ++numMessages;
    return true;
}

bool MidiMessageArray::add (const juce::MidiMessage& message, double timeStamp, int sourceId) noexcept
{
    return add (message.getRawData(), message.getRawDataSize(), timeStamp, sourceId);
}

void MidiMessageArray::mergeFrom (const MidiMessageArray& other, double timeOffset) noexcept
{
    for (int i = 0; i < other.numMessages; ++i)
    {
        const auto& m = other.messages[(size_t) i];
        add (m.getRawData (other), m.size, m.timeStamp + timeOffset, m.sourceId);
    }

    // The flag is only ever turned on here, so an all-notes-off request in either array survives
    // the merge.
    isAllNotesOff = isAllNotesOff || other.isAllNotesOff;
}

void MidiMessageArray::sortByTimestamp() noexcept
{
    // Insertion sort: stable, in place, and blocks hold few messages that mostly arrive in order.
    for (int i = 1; i < numMessages; ++i)
    {
        auto m = messages[(size_t) i];
        int j = i - 1;

        // The strict comparison stops at an equal stamp, so messages of equal time keep their
        // order: stamps 5, 3, 3' end as 3, 3', 5.
        while (j >= 0 && messages[(size_t) j].timeStamp > m.timeStamp)
        {
            messages[(size_t) j + 1] = messages[(size_t) j];
            --j;
        }

        messages[(size_t) j + 1] = m;
    }
}

juce::MidiMessage MidiMessageArray::toMidiMessage (int index) const
{
    const auto& m = messages[(size_t) index];
    return juce::MidiMessage (m.getRawData (*this), m.size, m.timeStamp);
}

} // namespace daw
