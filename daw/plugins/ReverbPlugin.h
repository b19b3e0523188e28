#pragma once

#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

/** JUCE's reverb with its settings as parameters in 0..1, passed to juce::Reverb unchanged
    (JUCE itself scales wet by 3 and dry by 2, so dry 0.5 with wet 0 leaves the signal as it is).

    Processes the first two channels in place (or one, for a mono buffer) and clears the others.
    Once input and output have both been silent for longer than the reverb's delay lines reach, it
    skips the work until sound arrives again. */
class ReverbPlugin : public BuiltInPlugin
{
public:
    explicit ReverbPlugin (const PluginCreationInfo&);
    ~ReverbPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override                   { return "Reverb"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    //==============================================================================
    // Each setter holds its value within 0..1.
    void setRoomSize (float);
    float getRoomSize() const                               { return roomSizeParam->getCurrentValue(); }
    void setDamp (float);
    float getDamp() const                                   { return dampParam->getCurrentValue(); }
    void setWet (float);
    float getWet() const                                    { return wetParam->getCurrentValue(); }
    void setDry (float);
    float getDry() const                                    { return dryParam->getCurrentValue(); }
    void setWidth (float);
    float getWidth() const                                  { return widthParam->getCurrentValue(); }
    /** 0.5 and above freezes the reverb's tail. */
    void setMode (float);
    float getMode() const                                   { return modeParam->getCurrentValue(); }

    const AutomatableParameter::Ptr roomSizeParam, dampParam, wetParam, dryParam, widthParam, modeParam;

private:
    juce::Reverb reverb;

    // Audio thread only.
    juce::Reverb::Parameters appliedParameters;
    int silentSamples = 0, silentSamplesBeforeSkipping = 0;

    juce::Reverb::Parameters readParameters() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbPlugin)
};

} // namespace daw
