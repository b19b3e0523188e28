/*
 * Implements the compressor's per-sample gain computer. initialise stores the sample rate, using
 * 44100 when none is given, and clears the detector and envelope. Each block reads the parameters
 * once and turns the attack and release times into smoothing factors. It then runs detector,
 * envelope and gain over the samples and saves both followers so the next block continues
 * smoothly.
 */
#include "daw/plugins/CompressorPlugin.h"

#include "daw/plugins/FaderLaw.h"

namespace daw
{

const char* CompressorPlugin::xmlTypeName = "compressor";

CompressorPlugin::CompressorPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      thresholdGain (addParam ("threshold", "Threshold", "threshold", { 0.01f, 1.0f }, decibelsToGain (-6.0f))),
      ratio (addParam ("ratio", "Ratio", "ratio", { 0.0f, 1.0f }, 0.5f)),
      attackMs (addParam ("attack", "Attack", "attack", { 0.3f, 200.0f }, 100.0f)),
      releaseMs (addParam ("release", "Release", "release", { 10.0f, 300.0f }, 100.0f)),
      outputDb (addParam ("output gain", "Output", "outputDb", { -10.0f, 24.0f }, 0.0f))
{
}

CompressorPlugin::~CompressorPlugin() = default;

void CompressorPlugin::setRatio (float newRatio)
{
    // Clamped tighter than the parameter's 0..1 range, so the steepest ratio set here is 0.05,
    // which is 20:1.
    ratio->setParameter (juce::jlimit (0.05f, 1.0f, newRatio), juce::sendNotification);
}

void CompressorPlugin::setThreshold (float newThreshold)
{
    thresholdGain->setParameter (juce::jlimit (0.01f, 1.0f, newThreshold), juce::sendNotification);
}

void CompressorPlugin::initialise (const PluginInitialisationInfo& info)
{
    // A zero or negative sample rate would give timeToFactor no sensible sample count, so 44100 is
    // used instead.
    sampleRate = info.sampleRate > 0.0 ? info.sampleRate : 44100.0;
    reset();
}

void CompressorPlugin::reset()
{
    detector = 0.0f;
    envelope = 0.0f;
}

float CompressorPlugin::timeToFactor (float ms) const noexcept
{
    // The per-sample factor with which the envelope closes 99 % of a gap in the given time.
    const auto samples = juce::jmax (1.0, (double) ms * sampleRate / 1000.0);
    // This factor raised to the power n gives 0.01. Example: 100 ms at 44100 Hz is 4410 samples
    // and a factor of about 0.99896; the jmax keeps n at one sample or more.
    return (float) std::pow (10.0, std::log10 (0.01) / samples);
}

void CompressorPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* buffer = rc.destBuffer;

    if (buffer == nullptr || rc.bufferNumSamples <= 0 || buffer->getNumChannels() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    const float threshold = thresholdGain->getCurrentValue();
    const float slope = ratio->getCurrentValue();
    const float attackFactor = timeToFactor (attackMs->getCurrentValue());
    const float releaseFactor = timeToFactor (releaseMs->getCurrentValue());
    const float outputGain = decibelsToGain (outputDb->getCurrentValue());

    const bool stereo = buffer->getNumChannels() >= 2;
    float* left = buffer->getWritePointer (0, rc.bufferStartSample);
    float* right = stereo ? buffer->getWritePointer (1, rc.bufferStartSample) : nullptr;

    auto d = detector, e = envelope;

    for (int i = 0; i < rc.bufferNumSamples; ++i)
    {
        // In stereo the detector follows the mid signal (L + R) / 2, so channels of opposite
        // polarity read as quiet.
        const float input = stereo ? std::abs (left[i] + right[i]) * 0.5f : std::abs (left[i]);
        // A fixed one-pole smoother: each sample moves the detector 10 % of the way toward the
        // input.
        d = 0.9f * d + 0.1f * input;

        const float k = d > threshold ? attackFactor : releaseFactor;
        e = (e - d) * k + d;

        // Example: T 0.5, slope 0.5 and e 1.0 give (0.5 + 0.25) / 1.0 = 0.75 times the output
        // gain.
        const float gain = e > threshold ? outputGain * ((threshold + (e - threshold) * slope) / e)
                                         : outputGain;
        left[i] *= gain;

        if (stereo)
            right[i] *= gain;
    }

    // Saved so the next block's followers start where this one ended.
    detector = d;
    envelope = e;
}

} // namespace daw
