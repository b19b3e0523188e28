#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace daw
{

class MidiMessageArray;

/** MIDI that arrives outside the playback graph (injected from the message thread, or from MIDI
    input threads) on its way to a track. Producers serialise among themselves with a spin lock; the
    audio thread reads without locking or allocating. Shared between the track and the graphs that
    read it, so it outlives whichever goes first.

    Every message keeps the time it arrived (monotonicSeconds), so that the live graph can play it
    at the same distance from its neighbours as it arrived, instead of at the start of whichever
    block happens to take it. */
class LiveMidiFifo : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LiveMidiFifo>;

    static constexpr int capacity = 512;
    static constexpr int maxMessageBytes = 64;

    /** Messages that waited longer than this (no graph was reading) are dropped rather than
        played late all at once. */
    static constexpr double maxAgeSeconds = 1.0;

    /** Any thread but the audio thread; false when full or the message is too long. The first
        form stamps the message with the time it is pushed. */
    bool push (const juce::MidiMessage&, int sourceId);
    bool push (const juce::MidiMessage&, int sourceId, double arrivalSeconds);

    /** Audio thread: moves every waiting message into the array, stamped at the given sample. */
    void popAllInto (MidiMessageArray&, double timeStamp) noexcept;

    /** Audio thread: moves the messages that arrived before the end of a stretch of numSamples
        samples whose first sample stands for the arrival time startSeconds, each stamped at the
        sample its arrival falls on (an earlier arrival at sample 0). Later arrivals wait for the
        next stretch; the order of the messages is kept. */
    void popArrivedInto (MidiMessageArray&, double startSeconds, int numSamples, double sampleRate) noexcept;

    /** Drops everything waiting (audio thread, or when no graph reads the fifo). */
    void clear() noexcept;

    int getNumReady() const noexcept     { return fifo.getNumReady(); }

private:
    struct Entry
    {
        int size = 0;
        int sourceId = 0;
        double arrival = 0.0;
        std::array<juce::uint8, maxMessageBytes> data {};
    };

    juce::AbstractFifo fifo { capacity };
    std::array<Entry, capacity> entries {};
    juce::SpinLock writerLock;
};

} // namespace daw
