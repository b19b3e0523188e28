#include "daw/model/LiveMidiFifo.h"
#include "daw/MidiMessageArray.h"

namespace daw
{

bool LiveMidiFifo::push (const juce::MidiMessage& message, int sourceId)
{
    const auto size = message.getRawDataSize();

    if (size <= 0 || size > maxMessageBytes)
        return false;

    const juce::SpinLock::ScopedLockType sl (writerLock);
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    auto& e = entries[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    e.size = size;
    e.sourceId = sourceId;
    e.arrivalMs = juce::Time::getMillisecondCounter();
    std::copy (message.getRawData(), message.getRawData() + size, e.data.begin());
    return true;
}

void LiveMidiFifo::popAllInto (MidiMessageArray& dest, double timeStamp) noexcept
{
    const auto scope = fifo.read (fifo.getNumReady());
    const auto now = juce::Time::getMillisecondCounter();

    auto take = [&] (int start, int num)
    {
        for (int i = start; i < start + num; ++i)
        {
            const auto& e = entries[(size_t) i];

            if (now - e.arrivalMs <= maxAgeMs)
                dest.add (e.data.data(), e.size, timeStamp, e.sourceId);
        }
    };

    take (scope.startIndex1, scope.blockSize1);
    take (scope.startIndex2, scope.blockSize2);
}

void LiveMidiFifo::clear() noexcept
{
    const auto scope = fifo.read (fifo.getNumReady());
    juce::ignoreUnused (scope);
}

} // namespace daw
