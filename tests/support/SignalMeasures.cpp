/*
 * Measures test audio: RMS and peak level, pitch from interpolated upward zero crossings, the
 * distance in cents between two frequencies, and the first sample above a threshold. Each buffer
 * overload reads one channel from startSample and forwards to the pointer version.
 */
#include "SignalMeasures.h"

#include <cmath>

namespace tembrel::test
{

double rmsLevel (const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0;

    double sum = 0.0;
    // Squares are summed in double.
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];

    return std::sqrt (sum / numSamples);
}

double rmsLevel (const juce::AudioBuffer<float>& buffer, int channel, int startSample, int numSamples)
{
    return rmsLevel (buffer.getReadPointer (channel, startSample), numSamples);
}

float peakLevel (const float* samples, int numSamples)
{
    // Starts at 0, so an empty or non-positive count returns 0.
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

double estimatePitch (const float* samples, int numSamples, double sampleRate)
{
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int numCrossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        auto a = samples[i - 1], b = samples[i];

        if (a < 0.0f && b >= 0.0f)
        {
            // Linear interpolation of the zero point: a = -0.5 at sample 9 and b = 0.5 give 9.5.
            auto position = (i - 1) + (double) -a / ((double) b - a);

            if (numCrossings == 0)
                firstCrossing = position;

            lastCrossing = position;
            ++numCrossings;
        }
    }

    if (numCrossings < 2 || lastCrossing <= firstCrossing)
        return 0.0;

    // There are one fewer full cycles than crossings: 3 crossings at 10, 110 and 210 at 48000 Hz
    // give 2 × 48000 / 200 = 480 Hz.
    return (numCrossings - 1) * sampleRate / (lastCrossing - firstCrossing);
}

double estimatePitch (const juce::AudioBuffer<float>& buffer, int channel, int startSample, int numSamples, double sampleRate)
{
    return estimatePitch (buffer.getReadPointer (channel, startSample), numSamples, sampleRate);
}

double centsBetween (double reference, double frequency)
{
    // 880 against 440 gives 1200.
    return 1200.0 * std::log2 (frequency / reference);
}

int findOnset (const float* samples, int numSamples, float threshold)
{
    // The comparison is strict, so a sample equal to the threshold is not an onset.
    for (int i = 0; i < numSamples; ++i)
        if (std::abs (samples[i]) > threshold)
            return i;

    return -1;
}

} // namespace tembrel::test
