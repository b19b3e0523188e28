/*
 * Shared helpers for the plugin tests. They build a plugin on a bare state tree, prepare it at 48
 * kHz with 480-sample blocks, and render audio buffers or a single MIDI block through
 * applyToBuffer. They also generate test signals and compare them, while measures such as rmsLevel
 * come from the shared signal-measure support.
 */
#pragma once

#include "daw/MidiMessageArray.h"
#include "daw/Plugin.h"
#include "support/SignalMeasures.h"

#include <cmath>
#include <memory>

namespace daw::test
{

constexpr double testSampleRate = 48000.0;
// 480 samples is 10 ms at the test rate.
constexpr int testBlockSize = 480;

/** A plugin on its own: no edit, a fresh "PLUGIN" tree. */
inline PluginCreationInfo makeCreationInfo()
{
    PluginCreationInfo info;
    info.state = juce::ValueTree ("PLUGIN");
    return info;
}

template <class PluginType>
juce::ReferenceCountedObjectPtr<PluginType> makePlugin()
{
    return new PluginType (makeCreationInfo());
}

inline void initialise (Plugin& p, double sampleRate = testSampleRate, int blockSize = testBlockSize)
{
    PluginInitialisationInfo info;
    info.sampleRate = sampleRate;
    info.blockSizeSamples = blockSize;
    p.initialise (info);
}

/** Runs the whole buffer through the plugin in blocks, as a render graph would. */
inline void process (Plugin& p, juce::AudioBuffer<float>& buffer, int blockSize = testBlockSize)
{
    // Blocks are processed in place on the caller's buffer. For example, 9600 samples give 20 full
    // blocks, and a length that is not a multiple of blockSize ends with a shorter block.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        PluginRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferStartSample = start;
        rc.bufferNumSamples = juce::jmin (blockSize, buffer.getNumSamples() - start);
        p.applyToBuffer (rc);
    }
}

/** One block with MIDI (and, optionally, audio). */
inline void processMidi (Plugin& p, MidiMessageArray& midi, juce::AudioBuffer<float>* audio = nullptr)
{
    PluginRenderContext rc;
    rc.destBuffer = audio;
    // Without audio there is no destination buffer, but the block still reports testBlockSize
    // samples.
    rc.bufferNumSamples = audio != nullptr ? audio->getNumSamples() : testBlockSize;
    rc.bufferForMidiMessages = &midi;
    p.applyToBuffer (rc);
}

inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, float amplitude,
                                          double sampleRate = testSampleRate)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);

    // Phase starts at 0, so sample 0 is 0 and every channel holds the same sine.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return b;
}

inline juce::AudioBuffer<float> makeConstant (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, numSamples);

    return b;
}

/** Deterministic white noise in -amplitude..amplitude. */
inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude)
{
    // The fixed seed makes every call return the same noise, so two buffers of the same shape
    // match sample for sample.
    juce::Random random (1234);
    juce::AudioBuffer<float> b (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));

    return b;
}

using tembrel::test::rmsLevel;

inline double gainToDb (double gain)
{
    // A gain of 2 gives about +6.02 dB and 0.5 about -6.02 dB. A gain of 0 gives minus infinity.
    return 20.0 * std::log10 (gain);
}

inline bool buffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shape are unequal. Otherwise every sample must match exactly, with no
    // tolerance.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;

    return true;
}

} // namespace daw::test
