/*
 * A control thread stores a rate and then bumps a request counter. In addTo, the audio thread
 * notices the changed counter, recomputes length and phase step from the rate, restarts at sample
 * 0, and sums the faded sine into each output. stop is start with rate 0, which gives length 0, so
 * nothing more is added.
 */
#include "daw/devices/TestTone.h"

#include <cmath>

namespace daw
{

void TestTone::start (double sampleRate) noexcept
{
    // Negative rates become 0. Any rate below 1 leaves playing false because its length (int) rate
    // is 0.
    requestedRate.store (sampleRate > 0.0 ? sampleRate : 0.0);
    playing.store (sampleRate >= 1.0);
    // The counter is bumped after the rate is stored, so an audio thread that sees the new number
    // reads this rate or a newer one.
    request.fetch_add (1);
}

void TestTone::stop() noexcept
{
    start (0.0);
}

float TestTone::sampleAt (int i, int toneLength, double phase) noexcept
{
    if (i < 0 || i >= toneLength)
        return 0.0f;

    auto value = amplitude * (float) std::sin (i * phase);

    // Linear gain ramps: 0 to 1 over the first tenth and 1 to 0 over the last quarter (both
    // apply where they meet).
    const auto fadeIn = toneLength / 10;
    // At 44100 samples, fadeIn is 4410 and fadeOut 11025, so sample 2205 gets gain 0.5 and the
    // fade out begins at 33075.
    const auto fadeOut = toneLength / 4;

    if (i < fadeIn)
        value *= (float) i / (float) fadeIn;

    if (i >= toneLength - fadeOut)
        value *= 1.0f - (float) (i - (toneLength - fadeOut)) / (float) fadeOut;

    return value;
}

void TestTone::addTo (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    if (auto newest = request.load(); newest != lastRequest)
    {
        lastRequest = newest;
        const auto rate = requestedRate.load();
        length = (int) rate;
        position = 0;
        // The step is 2π·440/rate, about 0.0576 radians per sample at 48000.
        phasePerSample = length > 0 ? juce::MathConstants<double>::twoPi / (rate / frequency) : 0.0;
        playing.store (length > 0);
    }

    if (position >= length)
        return;

    // With length 48000, position 47900 and a 512-sample block, only 100 samples are added.
    const auto numToAdd = juce::jmin (numSamples, length - position);

    for (int i = 0; i < numToAdd; ++i)
    {
        const auto sample = sampleAt (position + i, length, phasePerSample);

        for (int ch = 0; ch < numOutputs; ++ch)
            if (auto* out = outputs[ch])
                out[i] += sample;
    }

    position += numToAdd;

    // A newer request that arrived meanwhile keeps the tone marked as playing.
    if (position >= length && request.load() == lastRequest)
        playing.store (false);
}

} // namespace daw
