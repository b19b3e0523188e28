#pragma once

#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/StateWatcher.h"

#include <juce_dsp/juce_dsp.h>

namespace daw
{

/** A two-pole (12 dB per octave) low-pass or high-pass filter on JUCE's state-variable filter,
    Butterworth-tuned so the cut-off `frequency` is the -3 dB point. `mode` is the text "lowpass"
    or "highpass" (anything else reads as low-pass). Processes up to two channels. */
class LowPassPlugin : public BuiltInPlugin
{
public:
    explicit LowPassPlugin (const PluginCreationInfo&);
    ~LowPassPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override                   { return "Low/High-Pass Filter"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    void setMode (bool highPass);
    bool isHighPass() const noexcept                        { return highPass.load(); }

    /** 10..22000 Hz; the filter holds it below 0.49 x the sample rate. */
    const AutomatableParameter::Ptr frequency;

private:
    juce::dsp::StateVariableTPTFilter<float> filter;
    std::atomic<bool> highPass { false };
    StateWatcher modeWatcher;
    double sampleRate = 44100.0;
    int blockSize = 512;

    // Audio thread: what the filter was last given.
    float appliedFrequency = -1.0f;
    bool appliedHighPass = false;

    void readMode();
    void applySettings() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowPassPlugin)
};

} // namespace daw
