#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** Which source frame a wave clip plays at each of its own frames, all counted at the device rate. */
struct ClipTiming
{
    juce::int64 length = 0;        // frames the clip lasts
    juce::int64 offset = 0;        // source frame at the clip's first frame (looping: from the loop start)
    juce::int64 loopStart = 0;
    juce::int64 loopLength = 0;    // > 0: the clip repeats source frames [loopStart, loopStart + loopLength)

    bool isLooping() const noexcept   { return loopLength > 0; }

    juce::int64 sourceFrameAt (juce::int64 clipFrame) const noexcept
    {
        if (! isLooping())
            return offset + clipFrame;

        const auto inLoop = (offset + clipFrame) % loopLength;
        return loopStart + (inLoop < 0 ? inLoop + loopLength : inLoop);
    }

    /** Frames from clipFrame on that follow one another in the source (up to the loop's end). */
    juce::int64 framesBeforeWrap (juce::int64 clipFrame) const noexcept
    {
        if (! isLooping())
            return std::numeric_limits<juce::int64>::max();

        return loopStart + loopLength - sourceFrameAt (clipFrame);
    }
};

} // namespace daw
