#pragma once

#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

/** Changes the MIDI notes passing through: moves them by `semitonesUp` (rounded; notes pushed
    outside 0..127 are dropped) and scales note-on velocities by `velocity` percent (held to
    1..127, so a note never turns into a note-off). Audio passes unchanged. */
class MidiModifierPlugin : public BuiltInPlugin
{
public:
    explicit MidiModifierPlugin (const PluginCreationInfo&);
    ~MidiModifierPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override                   { return "MIDI Modifier"; }
    juce::String getPluginType() override                   { return xmlTypeName; }
    bool takesMidiInput() override                          { return true; }
    bool takesAudioInput() override                         { return false; }

    void initialise (const PluginInitialisationInfo&) override {}
    void applyToBuffer (const PluginRenderContext&) override;

    // semitonesUp -48..48, velocity 0..200 %.
    const AutomatableParameter::Ptr semitonesUp, velocity;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModifierPlugin)
};

} // namespace daw
