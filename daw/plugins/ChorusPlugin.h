#pragma once

#include "daw/plugins/BuiltInPlugin.h"

#include <juce_dsp/juce_dsp.h>

namespace daw
{

/** A chorus on JUCE's: a 20 ms delay swept by a sine of `speedHz`, `depthMs` either side, mixed
    with the dry signal by `mixProportion`. Each channel of a stereo pair has its own chorus; the
    right one's sweep runs `width` x half a cycle ahead of the left one's, so width 0 is a mono
    chorus and width 1 sweeps the sides in opposite directions. */
class ChorusPlugin : public BuiltInPlugin
{
public:
    explicit ChorusPlugin (const PluginCreationInfo&);
    ~ChorusPlugin() override;

    static const char* xmlTypeName;
    static constexpr float centreDelayMs = 20.0f;

    juce::String getName() const override                   { return "Chorus"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    // depthMs 0..10, speedHz 0.01..10, width 0..1, mixProportion 0..1.
    const AutomatableParameter::Ptr depthMs, speedHz, width, mixProportion;

private:
    std::array<juce::dsp::Chorus<float>, 2> choruses;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 44100.0;
    int blockSize = 512;

    // Audio thread: the settings the choruses were last given.
    float appliedDepth = -1.0f, appliedSpeed = -1.0f, appliedMix = -1.0f;

    void applySettings() noexcept;
    void advanceRightSweep();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusPlugin)
};

} // namespace daw
