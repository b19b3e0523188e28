#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tembrel::test
{

/** Root mean square of n samples; 0 for an empty range. */
double rmsLevel (const float* samples, int numSamples);
double rmsLevel (const juce::AudioBuffer<float>&, int channel, int startSample, int numSamples);

/** Largest absolute sample value. */
float peakLevel (const float* samples, int numSamples);

/** Frequency in Hz of a (nearly) pure tone, from its upward zero crossings interpolated between
    samples. Accurate to well below a cent over a few hundred cycles. Returns 0 when fewer than
    two crossings are found. */
double estimatePitch (const float* samples, int numSamples, double sampleRate);
double estimatePitch (const juce::AudioBuffer<float>&, int channel, int startSample, int numSamples, double sampleRate);

/** Distance from `reference` to `frequency` in cents (positive when higher). */
double centsBetween (double reference, double frequency);

/** Index of the first sample whose magnitude exceeds threshold, or -1. */
int findOnset (const float* samples, int numSamples, float threshold);

} // namespace tembrel::test
