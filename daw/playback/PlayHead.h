#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace daw
{

/** Where playback stands, in samples of edit time, shared between the message thread (which
    starts, stops and moves it) and the audio thread (which advances it every block).

    Commands are published as a whole through a sequence counter, so the audio thread always sees a
    consistent set of values without locking; if a command is being written while a block starts,
    the block applies it in the next one. */
class PlayHead
{
public:
    PlayHead() = default;

    /** Message thread. Plays from start; without looping it stops by itself at end. */
    void play (juce::int64 startSample, juce::int64 endSample, bool looping,
               juce::int64 loopStartSample, juce::int64 loopEndSample);
    void stop();
    void setPosition (juce::int64 sample);

    bool isPlaying() const noexcept                       { return playing.load(); }

    /** The play position (inside the loop range while looping). */
    juce::int64 getPosition() const noexcept              { return position.load(); }

    /** Where playback would be without looping: the start plus every sample played since. */
    juce::int64 getUnloopedPosition() const noexcept      { return unloopedPosition.load(); }

    /** One stretch of contiguous edit time inside a block. */
    struct Segment
    {
        int bufferOffset;            // first sample of the block this stretch covers
        int numSamples;
        juce::int64 editSample;      // edit time of that first sample
        juce::int64 unloopedSample;  // the same without looping
    };

    /** Audio thread: advances by one block, calling f once for every contiguous stretch of edit
        time (more than once when the loop wraps inside the block). Nothing is called while
        stopped. When a play range ends inside the block, the stretch stops there and playback ends. */
    template <typename Function>
    void advance (int numSamples, Function&& f) noexcept
    {
        applyPendingCommand();

        if (! playing.load() || numSamples <= 0)
            return;

        auto pos = position.load();
        auto unlooped = unloopedPosition.load();
        int done = 0;

        while (done < numSamples)
        {
            int n = numSamples - done;

            if (current.looping && current.loopEnd > current.loopStart)
            {
                if (pos >= current.loopEnd || pos < current.loopStart)
                    pos = current.loopStart;

                n = (int) juce::jmin ((juce::int64) n, current.loopEnd - pos);
            }
            else if (pos + n > current.end)
            {
                n = (int) juce::jmax ((juce::int64) 0, current.end - pos);
            }

            if (n <= 0)
            {
                playing.store (false);
                break;
            }

            f (Segment { done, n, pos, unlooped });
            pos += n;
            unlooped += n;
            done += n;

            if (current.looping && pos >= current.loopEnd)
                pos = current.loopStart;
        }

        position.store (pos);
        unloopedPosition.store (unlooped);
    }

private:
    struct Command
    {
        bool play = false;
        bool jump = false;
        juce::int64 start = 0, end = 0, loopStart = 0, loopEnd = 0;
        bool looping = false;
    };

    // The command written by the message thread, guarded by an odd/even sequence counter.
    std::atomic<juce::uint32> commandSequence { 0 };
    std::atomic<juce::uint32> appliedSequence { 0 };
    std::atomic<bool> cmdPlay { false }, cmdJump { false }, cmdLooping { false };
    std::atomic<juce::int64> cmdStart { 0 }, cmdEnd { 0 }, cmdLoopStart { 0 }, cmdLoopEnd { 0 };

    Command current;   // audio thread only
    std::atomic<bool> playing { false };
    std::atomic<juce::int64> position { 0 }, unloopedPosition { 0 };

    void publish (const Command&);
    void applyPendingCommand() noexcept;
};

} // namespace daw
