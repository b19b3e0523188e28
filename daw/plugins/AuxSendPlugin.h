#pragma once

#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

/** Sends a copy of its track's audio, at the level of its fader (`auxSendSliderPos`, on the
    volume fader's scale, 0 dB by default; `phase` inverts it), to the aux bus `busNum` (0-based),
    whose "auxreturn" plugins play it. The track's own audio passes unchanged. */
class AuxSendPlugin : public BuiltInPlugin
{
public:
    explicit AuxSendPlugin (const PluginCreationInfo&);
    ~AuxSendPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override;
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override {}
    void applyToBuffer (const PluginRenderContext&) override;

    int getBusNumber() const noexcept                       { return busNum.getInt(); }
    void setBusNumber (int);

    void setGainDb (float dB);
    float getGainDb() const;

    /** Fader position 0..1 on the volume fader's scale. */
    const AutomatableParameter::Ptr sendLevel;

private:
    AtomicStateValue busNum, invertPhase;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxSendPlugin)
};

} // namespace daw
