#pragma once

#include "daw/daw.h"
#include "daw/graph/RenderGraph.h"

namespace daw::test
{

constexpr double testSampleRate = 44100.0;

/** A graph of the edit at the test rate, prepared. */
std::unique_ptr<RenderGraph> makePreparedGraph (Edit&);

/** A block of numSamples from edit time 0 into the buffer. */
RenderBlock makeBlock (juce::AudioBuffer<float>&, int numSamples);

/** Renders [start, end) of the edit through a freshly built graph, as playback would. */
juce::AudioBuffer<float> renderEdit (Edit&, double start, double end, RenderGraphOptions = {});

/** RMS of channel 0 between two times (seconds from the buffer start). */
double rmsBetween (const juce::AudioBuffer<float>&, double from, double to, double sampleRate = testSampleRate);

/** Frequency from rising zero crossings between two times. */
double frequencyBetween (const juce::AudioBuffer<float>&, double from, double to, double sampleRate = testSampleRate);

/** Time of the first sample above the threshold, or -1. */
double firstSoundTime (const juce::AudioBuffer<float>&, double sampleRate = testSampleRate, float threshold = 1.0e-4f);

} // namespace daw::test
