#pragma once

#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

/** Compressor/limiter with a feed-forward envelope.

    Per sample: a short detector follows the level of (L + R) / 2, an envelope follows the detector
    with the attack time while the detector is above the threshold and the release time otherwise,
    and above the threshold the gain brings the envelope down to T + (e - T) x ratio. "ratio" is the
    slope above the threshold, so 0.5 reads as 2:1 and 0.05 as 20:1. */
class CompressorPlugin : public BuiltInPlugin
{
public:
    explicit CompressorPlugin (const PluginCreationInfo&);
    ~CompressorPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override                   { return "Compressor/Limiter"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    //==============================================================================
    /** Slope above the threshold, held within 0.05..1. */
    void setRatio (float);
    float getRatio() const                                  { return ratio->getCurrentValue(); }

    /** Threshold as a linear gain, held within 0.01..1. */
    void setThreshold (float);
    float getThreshold() const                              { return thresholdGain->getCurrentValue(); }

    const AutomatableParameter::Ptr thresholdGain,  // linear, 0.01..1
                                    ratio,          // 0..1
                                    attackMs,       // 0.3..200
                                    releaseMs,      // 10..300
                                    outputDb;       // -10..24

private:
    double sampleRate = 44100.0;

    // Audio thread only.
    float detector = 0.0f, envelope = 0.0f;

    float timeToFactor (float ms) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorPlugin)
};

} // namespace daw
