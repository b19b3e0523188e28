/*
 * Builds and measures test renders. makePreparedGraph and renderEdit build a render graph of an
 * edit at testSampleRate and prepare it, and renderEdit then pushes the whole span through in one
 * stereo block. The measuring helpers read only channel 0 of the result and truncate times, in
 * seconds from the buffer start, to sample indices.
 */
#include "AudioMeasure.h"

namespace daw::test
{

std::unique_ptr<RenderGraph> makePreparedGraph (Edit& edit)
{
    RenderGraphOptions options;
    options.sampleRate = testSampleRate;
    auto graph = buildRenderGraph (edit, options);
    graph->prepare();
    return graph;
}

RenderBlock makeBlock (juce::AudioBuffer<float>& out, int numSamples)
{
    RenderBlock block;
    block.output = &out;
    block.numSamples = numSamples;
    return block;
}

juce::AudioBuffer<float> renderEdit (Edit& edit, double start, double end, RenderGraphOptions options)
{
    options.sampleRate = testSampleRate;
    auto graph = buildRenderGraph (edit, options);
    graph->prepare();

    // One block covers the whole span, and rounding keeps 0 to 1 s at exactly 44100 samples.
    const auto numSamples = (int) std::llround ((end - start) * testSampleRate);
    juce::AudioBuffer<float> out (2, numSamples);
    out.clear();

    RenderBlock block;
    block.output = &out;
    block.numSamples = numSamples;
    block.editTime = start;
    block.allNotesOff = true;
    graph->process (block);
    return out;
}

double rmsBetween (const juce::AudioBuffer<float>& b, double from, double to, double sampleRate)
{
    // From 0.1 to 0.9 s at 44100 Hz this reads samples 4410 to 39690. An end past the buffer is
    // clamped, and an empty range gives 0.
    const auto first = (int) (from * sampleRate), last = juce::jmin (b.getNumSamples(), (int) (to * sampleRate));
    return last > first ? b.getRMSLevel (0, first, last - first) : 0.0;
}

double frequencyBetween (const juce::AudioBuffer<float>& b, double from, double to, double sampleRate)
{
    const auto first = (int) (from * sampleRate), last = juce::jmin (b.getNumSamples(), (int) (to * sampleRate));
    const auto* data = b.getReadPointer (0);
    int crossings = 0, firstCrossing = -1, lastCrossing = -1;

    for (int i = first + 1; i < last; ++i)
    {
        if (data[i - 1] <= 0.0f && data[i] > 0.0f)
        {
            if (firstCrossing < 0)
                firstCrossing = i;
            else
                ++crossings;

            lastCrossing = i;
        }
    }

    // The first rising crossing only starts the count, so each later one adds one whole period:
    // crossings at samples 0, 100 and 200 give 2 * 44100 / 200 = 441 Hz. Fewer than two crossings
    // give 0.
    return crossings > 0 ? crossings * sampleRate / (lastCrossing - firstCrossing) : 0.0;
}

double firstSoundTime (const juce::AudioBuffer<float>& b, double sampleRate, float threshold)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) > threshold)
            return i / sampleRate;

    return -1.0;
}

} // namespace daw::test
