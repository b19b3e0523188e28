#pragma once

#include "daw/plugins/BuiltInPlugin.h"

#include <juce_dsp/juce_dsp.h>

namespace daw
{

/** A phaser on JUCE's: all-pass stages whose frequency a sine of `rate` Hz sweeps `depth` octaves
    (peak to peak, on a log scale around 1 kHz), with `feedback`, mixed half dry and half wet.
    Processes up to two channels. */
class PhaserPlugin : public BuiltInPlugin
{
public:
    explicit PhaserPlugin (const PluginCreationInfo&);
    ~PhaserPlugin() override;

    static const char* xmlTypeName;
    static constexpr float centreFrequency = 1000.0f;

    juce::String getName() const override                   { return "Phaser"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    // depth 0..10 octaves, rate 0.01..10 Hz, feedback 0..0.99.
    const AutomatableParameter::Ptr depth, rate, feedback;

private:
    juce::dsp::Phaser<float> phaser;
    int blockSize = 512;
    int numChannels = 2;

    // Audio thread: the settings the phaser was last given.
    float appliedDepth = -1.0f, appliedRate = -1.0f, appliedFeedback = -1.0f;

    void applySettings() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaserPlugin)
};

} // namespace daw
