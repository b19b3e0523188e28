#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** The part of a stretch of edit time [start, start + numSamples) that lies inside the window
    [from, to), as an offset into the stretch and a count (0 when they do not meet). Sample
    positions are integers so that a take starts and ends on exactly the sample it should. */
struct SampleOverlap
{
    int offset = 0;
    int numSamples = 0;
};

inline SampleOverlap getOverlap (juce::int64 start, int numSamples, juce::int64 from, juce::int64 to) noexcept
{
    const auto first = juce::jmax (start, from);
    const auto last = juce::jmin (start + numSamples, to);

    if (last <= first)
        return {};

    return { (int) (first - start), (int) (last - first) };
}

/** Seconds to the nearest sample. */
inline juce::int64 toSamples (double seconds, double sampleRate) noexcept
{
    return (juce::int64) std::llround (seconds * sampleRate);
}

} // namespace daw
