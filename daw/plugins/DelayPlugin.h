#pragma once

#include "daw/plugins/BuiltInPlugin.h"

#include <juce_dsp/juce_dsp.h>

namespace daw
{

/** A feedback delay on JUCE's delay line. Each echo comes `length` ms after the one before (or,
    when `lengthBeats` is above 0, that many beats at the edit's tempo, following tempo changes),
    each quieter than the last by the feedback level; the feedback's lowest value turns repeats off.
    Output = (1 - mix) x dry + mix x echoes. Processes up to two channels. */
class DelayPlugin : public BuiltInPlugin
{
public:
    explicit DelayPlugin (const PluginCreationInfo&);
    ~DelayPlugin() override;

    static const char* xmlTypeName;
    static constexpr float feedbackOffDb = -30.0f;
    static constexpr double maxDelaySeconds = 8.0;

    juce::String getName() const override                   { return "Delay"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    /** The delay in samples for a tempo, as the audio thread uses it. */
    int getDelaySamples (double bpm) const noexcept;

    // feedback dB -30..0 (-30 = no repeats), mix 0..1, length 1..4000 ms, lengthBeats 0..16.
    const AutomatableParameter::Ptr feedbackDb, mix, lengthMs, lengthBeats;

private:
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> line;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayPlugin)
};

} // namespace daw
