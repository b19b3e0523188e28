#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace daw
{

class MidiMessageArray;

/** MIDI that arrives outside the playback graph (injected from the message thread, or from MIDI
    input threads) on its way to a track. Producers serialise among themselves with a spin lock; the
    audio thread reads without locking or allocating. Shared between the track and the graphs that
    read it, so it outlives whichever goes first. */
class LiveMidiFifo : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LiveMidiFifo>;

    static constexpr int capacity = 512;
    static constexpr int maxMessageBytes = 64;

    /** Messages that waited longer than this (no graph was reading) are dropped rather than
        played late all at once. */
    static constexpr juce::uint32 maxAgeMs = 1000;

    /** Any thread but the audio thread; false when full or the message is too long. */
    bool push (const juce::MidiMessage&, int sourceId);

    /** Audio thread: moves every waiting message into the array, stamped at the given sample. */
    void popAllInto (MidiMessageArray&, double timeStamp) noexcept;

    /** Drops everything waiting (audio thread, or when no graph reads the fifo). */
    void clear() noexcept;

    int getNumReady() const noexcept     { return fifo.getNumReady(); }

private:
    struct Entry
    {
        int size = 0;
        int sourceId = 0;
        juce::uint32 arrivalMs = 0;
        std::array<juce::uint8, maxMessageBytes> data {};
    };

    juce::AbstractFifo fifo { capacity };
    std::array<Entry, capacity> entries {};
    juce::SpinLock writerLock;
};

} // namespace daw
