#pragma once

#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

/** Marks the place in a track's plugin list down to which freezing the track would render its
    plugins. This engine does not freeze tracks, so the marker is only kept in the edit (and so
    survives a save); it passes audio and MIDI unchanged. */
class FreezePointPlugin : public BuiltInPlugin
{
public:
    explicit FreezePointPlugin (const PluginCreationInfo& info) : BuiltInPlugin (info) {}

    static const char* xmlTypeName;

    juce::String getName() const override                   { return "Freeze Point"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override {}
    void applyToBuffer (const PluginRenderContext&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreezePointPlugin)
};

} // namespace daw
