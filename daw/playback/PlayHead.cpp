#include "daw/playback/PlayHead.h"

namespace daw
{

void PlayHead::publish (const Command& c)
{
    commandSequence.fetch_add (1);   // odd: being written
    cmdPlay.store (c.play);
    cmdJump.store (c.jump);
    cmdLooping.store (c.looping);
    cmdStart.store (c.start);
    cmdEnd.store (c.end);
    cmdLoopStart.store (c.loopStart);
    cmdLoopEnd.store (c.loopEnd);
    commandSequence.fetch_add (1);   // even: complete
}

void PlayHead::play (juce::int64 startSample, juce::int64 endSample, bool shouldLoop,
                     juce::int64 loopStartSample, juce::int64 loopEndSample)
{
    Command c;
    c.play = true;
    c.jump = true;
    c.start = startSample;
    c.end = endSample;
    c.looping = shouldLoop;
    c.loopStart = juce::jmin (loopStartSample, loopEndSample);
    c.loopEnd = juce::jmax (loopStartSample, loopEndSample);

    // Readers on the message thread see the new state at once; the audio thread takes it over at
    // its next block.
    position.store (startSample);
    unloopedPosition.store (startSample);
    playing.store (true);
    publish (c);
}

void PlayHead::stop()
{
    Command c;
    c.play = false;
    c.start = position.load();
    playing.store (false);
    publish (c);
}

void PlayHead::setPosition (juce::int64 sample)
{
    // Only the position moves; the range of the running command stays.
    Command moved;
    moved.play = playing.load();
    moved.jump = true;
    moved.start = sample;
    moved.end = cmdEnd.load();
    moved.looping = cmdLooping.load();
    moved.loopStart = cmdLoopStart.load();
    moved.loopEnd = cmdLoopEnd.load();

    position.store (sample);
    unloopedPosition.store (sample);
    publish (moved);
}

void PlayHead::applyPendingCommand() noexcept
{
    const auto seq = commandSequence.load();

    if (seq == appliedSequence.load() || (seq & 1u) != 0)
        return;

    Command c;
    c.play = cmdPlay.load();
    c.jump = cmdJump.load();
    c.looping = cmdLooping.load();
    c.start = cmdStart.load();
    c.end = cmdEnd.load();
    c.loopStart = cmdLoopStart.load();
    c.loopEnd = cmdLoopEnd.load();

    if (commandSequence.load() != seq)
        return;   // rewritten meanwhile; take it next block

    appliedSequence.store (seq);
    current = c;
    playing.store (c.play);

    if (c.jump)
    {
        position.store (c.start);
        unloopedPosition.store (c.start);
    }
}

} // namespace daw
