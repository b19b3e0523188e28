#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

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

/** The largest sample position toSamples gives (either sign): far beyond any edit at any rate,
    yet far enough from the 64-bit limits that sums and differences of positions cannot overflow. */
constexpr juce::int64 maximumSamplePosition = (juce::int64) 1 << 52;

/** Seconds to the nearest sample, saturated at +-maximumSamplePosition (NaN gives 0), so that no
    time, however far out, turns into an undefined conversion or an overflowing position. */
inline juce::int64 toSamples (double seconds, double sampleRate) noexcept
{
    const double samples = seconds * sampleRate;

    if (samples != samples)
        return 0;

    constexpr auto limit = (double) maximumSamplePosition;

    if (samples >= limit)
        return maximumSamplePosition;

    if (samples <= -limit)
        return -maximumSamplePosition;

    return (juce::int64) std::llround (samples);
}

} // namespace daw
