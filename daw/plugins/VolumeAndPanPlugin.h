#pragma once

#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/PanLaw.h"

namespace daw
{

/** The fader of a track: volume on the fader scale (see FaderLaw.h) and pan by a pan law.

    Changes reach the audio as a ramp over the next block. With "applyToMidi" on, the fader also
    scales the velocities of the notes passing through, which is how a drum track's fader sets
    the loudness of the synthesiser that plays it. */
class VolumeAndPanPlugin : public BuiltInPlugin
{
public:
    explicit VolumeAndPanPlugin (const PluginCreationInfo&);
    ~VolumeAndPanPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override                   { return "Volume and Pan"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;
    bool takesMidiInput() override                          { return true; }

    //==============================================================================
    /** Fader position, held within 0..1. */
    void setSliderPos (float position);
    float getSliderPos() const;

    /** Sets the fader to the position of this level (held within the fader's range). */
    void setVolumeDb (float dB);
    float getVolumeDb() const;

    /** -1 (left) .. 1 (right); values within 0.005 of the centre snap to it. */
    void setPan (float pan);
    float getPan() const;

    PanLaw getPanLaw() const;

    /** Changes the state only when the value differs, so re-applying a setting marks nothing. */
    void setApplyToMidi (bool shouldApply);
    bool getApplyToMidi() const;

    const AutomatableParameter::Ptr volParam, panParam;

private:
    AtomicStateValue panLawValue, applyToMidiValue;

    // Audio thread only: the gains the previous block ended with, so changes ramp.
    float lastLeftGain = 0.0f, lastRightGain = 0.0f, lastVolumeGain = 0.0f;
    bool hasLastGains = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeAndPanPlugin)
};

} // namespace daw
