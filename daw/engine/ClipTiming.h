#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace daw
{

/** Which position of its source file a wave clip plays at each of its own frames. The clip's
    frames are counted at the device rate; positions are frames of the source file, fractional
    where the file has another rate or the clip another speed.

    The clip plays a stretch of material: the source, or the source backwards when reversed. Frame
    k plays the material at (offset + k) * step, repeated within the loop when the clip loops (the
    offset then counts from the loop start). Every position is worked out from k alone, so reading
    a clip in pieces of any size, from anywhere, gives the same samples. */
struct ClipTiming
{
    juce::int64 length = 0;        // frames the clip lasts
    juce::int64 offset = 0;        // frames (device rate) into the material at the clip's first frame
    double step = 1.0;             // source frames per clip frame: the ratio of the rates times the speed
    double loopStart = 0.0;        // source frames of the material
    double loopLength = 0.0;       // > 0: the clip repeats the material [loopStart, loopStart + loopLength)
    double reversedFrom = -1.0;    // >= 0: the material is the source backwards, from this source frame down

    bool isLooping() const noexcept   { return loopLength > 0.0; }
    bool isReversed() const noexcept  { return reversedFrom >= 0.0; }

    /** Where in the material the clip frame plays. */
    double materialPositionAt (juce::int64 clipFrame) const noexcept
    {
        const auto unlooped = (double) (offset + clipFrame) * step;

        if (! isLooping())
            return unlooped;

        const auto inLoop = std::fmod (unlooped, loopLength);
        return loopStart + (inLoop < 0.0 ? inLoop + loopLength : inLoop);
    }

    /** Where in the source file the clip frame plays. */
    double sourcePositionAt (juce::int64 clipFrame) const noexcept
    {
        const auto material = materialPositionAt (clipFrame);
        return isReversed() ? reversedFrom - material : material;
    }

    /** Frames from clipFrame on (at least one) before the loop starts again. */
    juce::int64 framesBeforeWrap (juce::int64 clipFrame) const noexcept
    {
        if (! isLooping())
            return std::numeric_limits<juce::int64>::max();

        const auto left = loopStart + loopLength - materialPositionAt (clipFrame);
        return juce::jmax ((juce::int64) 1, (juce::int64) std::ceil (left / step));
    }

    /** True when every position is a whole source frame, read by copying alone. */
    bool playsWholeFrames() const noexcept
    {
        auto whole = [] (double x) { return x == std::floor (x); };
        return step == 1.0 && whole (loopStart) && whole (loopLength) && (! isReversed() || whole (reversedFrom));
    }
};

} // namespace daw
