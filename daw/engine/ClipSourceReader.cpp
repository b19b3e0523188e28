#include "daw/engine/ClipSourceReader.h"

namespace daw
{

namespace
{
    /** The four-point Lagrange curve through y[-1], y[0], y[1], y[2] at x (0 <= x < 1): exactly
        y[0] at x = 0. */
    inline float lagrange (const float* y, float x) noexcept
    {
        const auto xm1 = x - 1.0f, xm2 = x - 2.0f, xp1 = x + 1.0f;
        return y[-1] * (-x * xm1 * xm2 * (1.0f / 6.0f))
             + y[0] * (xp1 * xm1 * xm2 * 0.5f)
             + y[1] * (-xp1 * x * xm2 * 0.5f)
             + y[2] * (xp1 * x * xm1 * (1.0f / 6.0f));
    }

    /** Source frames before and after a position that the interpolation reads. */
    constexpr int marginBefore = 1, marginAfter = 2;

    /** How far each step through the file goes. */
    constexpr double secondsPerPass = 5.0;
}

ClipSourceReader::ClipSourceReader (std::unique_ptr<juce::AudioFormatReader> r, juce::int64 lengthToUse)
    : reader (std::move (r))
{
    if (reader != nullptr && reader->numChannels > 0)
    {
        length = juce::jmin (lengthToUse, reader->lengthInSamples);
        numChannels = (int) juce::jmin (2u, reader->numChannels);
    }
    else
    {
        reader.reset();
    }

    window.clear();
}

void ClipSourceReader::readSource (float* const* dest, juce::int64 first, int count)
{
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::clear (dest[ch], count);

    // Before the file's start and from its end on, silence; a read that fails leaves silence too.
    const auto from = juce::jmax (first, (juce::int64) 0);
    const auto to = juce::jmin (first + count, length);

    if (to <= from)
        return;

    float* shifted[2] = {};

    for (int ch = 0; ch < numChannels; ++ch)
        shifted[ch] = dest[ch] + (from - first);

    // A failed read of integer samples leaves them unconverted: those are silenced. (Float formats
    // fill what they could not read with silence themselves.)
    if (! reader->read (shifted, numChannels, from, (int) (to - from)) && ! reader->usesFloatingPointData)
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::clear (shifted[ch], (int) (to - from));
}

bool ClipSourceReader::passThroughFile()
{
    if (reader == nullptr || passedTo >= length - 1)
        return false;

    passedTo = juce::jmin (length - 1, passedTo + (juce::int64) (reader->sampleRate * secondsPerPass));
    float frame[2];
    float* const dest[2] = { frame, frame + 1 };
    reader->read (dest, numChannels, passedTo, 1);
    return true;
}

void ClipSourceReader::load (juce::int64 first, int count)
{
    jassert (count <= windowFrames);
    const auto windowEnd = windowStart + windowLength;

    if (first >= windowStart && first + count <= windowEnd)
        return;

    float* dest[2] = { window.getWritePointer (0), window.getWritePointer (1) };

    if (first >= windowStart && first < windowEnd)
    {
        // Reading on: what the window holds from `first` on moves to its front, and the file is
        // read on from where the last read ended.
        const auto kept = (int) (windowEnd - first);

        for (int ch = 0; ch < numChannels; ++ch)
            std::memmove (dest[ch], dest[ch] + (first - windowStart), sizeof (float) * (size_t) kept);

        float* rest[2] = { dest[0] + kept, dest[1] + kept };
        readSource (rest, windowEnd, count - kept);
    }
    else
    {
        readSource (dest, first, count);
    }

    windowStart = first;
    windowLength = count;
}

int ClipSourceReader::framesFittingOneWindow (const ClipTiming& timing, juce::int64 clipFrame, int wanted) const noexcept
{
    const int room = windowFrames - marginBefore - marginAfter - 1;
    int n = juce::jmax (1, juce::jmin (wanted, (int) std::floor (room / timing.step)));

    for (;;)
    {
        if (n == 1)
            return 1;

        const auto a = timing.sourcePositionAt (clipFrame), b = timing.sourcePositionAt (clipFrame + n - 1);
        const auto span = std::abs (b - a);

        // A span that wraps round its loop (a rounding at the very loop end) is cut before the wrap.
        if (std::abs (span - (n - 1) * timing.step) > 1.0)
            --n;
        else if (std::floor (span) + marginBefore + marginAfter + 2 > windowFrames)
            n /= 2;
        else
            return n;
    }
}

void ClipSourceReader::read (float* const* dest, const ClipTiming& timing, juce::int64 clipFrame, int numFrames)
{
    if (reader == nullptr || numFrames <= 0)
    {
        juce::FloatVectorOperations::clear (dest[0], juce::jmax (0, numFrames));
        juce::FloatVectorOperations::clear (dest[1], juce::jmax (0, numFrames));
        return;
    }

    const bool whole = timing.playsWholeFrames();
    const auto* left = window.getReadPointer (0);
    const auto* right = window.getReadPointer (numChannels > 1 ? 1 : 0);

    for (int done = 0; done < numFrames;)
    {
        const auto frame = clipFrame + done;
        const auto beforeWrap = timing.framesBeforeWrap (frame);
        const int n = framesFittingOneWindow (timing, frame, (int) juce::jmin ((juce::int64) (numFrames - done), beforeWrap));

        const auto a = timing.sourcePositionAt (frame), b = timing.sourcePositionAt (frame + n - 1);
        const auto low = (juce::int64) std::floor (juce::jmin (a, b));
        const auto high = (juce::int64) std::floor (juce::jmax (a, b));
        const auto first = whole ? low : low - marginBefore;
        load (first, (int) (high - first + 1 + (whole ? 0 : marginAfter)));

        auto* outLeft = dest[0] + done;
        auto* outRight = dest[1] + done;

        if (whole)
        {
            const auto at = (int) ((juce::int64) a - windowStart);

            if (! timing.isReversed())
            {
                juce::FloatVectorOperations::copy (outLeft, left + at, n);
                juce::FloatVectorOperations::copy (outRight, right + at, n);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    outLeft[i] = left[at - i];
                    outRight[i] = right[at - i];
                }
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const auto position = timing.sourcePositionAt (frame + i);
                const auto index = std::floor (position);
                const auto x = (float) (position - index);
                const auto at = (juce::int64) index - windowStart;
                outLeft[i] = lagrange (left + at, x);
                outRight[i] = lagrange (right + at, x);
            }
        }

        done += n;
    }
}

} // namespace daw
