#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace daw
{

/** A fixed-capacity list of MIDI messages for one render block.

    Never allocates after construction, so it can be filled and read on the audio thread. Messages
    beyond the capacity are dropped (and counted). Time stamps are sample positions; see
    PluginRenderContext. juce::MidiMessage stores messages of up to 8 bytes inline; longer ones
    (system exclusive) are kept in the array's own byte pool so that copying them never allocates. */
class MidiMessageArray
{
public:
    static constexpr int maxMessages = 1024;
    static constexpr int poolBytes = 16384;

    struct Message
    {
        double timeStamp = 0.0;      // sample position
        int sourceId = 0;            // who produced it (track or input), 0 when unknown
        int size = 0;                // bytes of the raw message
        int poolOffset = -1;         // where a message longer than 8 bytes is kept, else -1
        std::array<juce::uint8, 8> shortData {};

        const juce::uint8* getRawData (const MidiMessageArray& owner) const noexcept;
    };

    MidiMessageArray() = default;

    void clear() noexcept;
    bool isEmpty() const noexcept                 { return numMessages == 0; }
    int size() const noexcept                     { return numMessages; }
    int getNumDropped() const noexcept            { return numDropped; }

    /** Adds raw bytes at a sample position; returns false when there is no room (message dropped). */
    bool add (const juce::uint8* data, int numBytes, double timeStamp, int sourceId = 0) noexcept;
    bool add (const juce::MidiMessage& m, double timeStamp, int sourceId = 0) noexcept;

    /** Appends every message of another array, shifting their time stamps. */
    void mergeFrom (const MidiMessageArray& other, double timeOffset = 0.0) noexcept;

    /** Removes, keeping the order of the rest, every message for which shouldRemove (Message&)
        is true; the predicate may also change the messages it keeps. No allocation. */
    template <typename Predicate>
    void removeIf (Predicate&& shouldRemove) noexcept
    {
        int kept = 0;

        for (int i = 0; i < numMessages; ++i)
        {
            if (shouldRemove (messages[(size_t) i]))
                continue;

            if (kept != i)
                messages[(size_t) kept] = messages[(size_t) i];

            ++kept;
        }

        numMessages = kept;
    }

    /** Stable sort by time stamp, without allocating. */
    void sortByTimestamp() noexcept;

    const Message& operator[] (int index) const noexcept   { return messages[(size_t) index]; }
    Message& operator[] (int index) noexcept               { return messages[(size_t) index]; }
    const juce::uint8* getRawData (int index) const noexcept { return messages[(size_t) index].getRawData (*this); }

    /** Builds a juce::MidiMessage from an entry. Allocates for messages longer than 8 bytes, so
        the audio thread reads getRawData() instead where that matters. */
    juce::MidiMessage toMidiMessage (int index) const;

    /** Set when a transport stop or jump asks every sounding note to end. */
    bool isAllNotesOff = false;

private:
    std::array<Message, maxMessages> messages {};
    std::array<juce::uint8, poolBytes> pool {};
    int numMessages = 0;
    int poolUsed = 0;
    int numDropped = 0;
};

} // namespace daw
