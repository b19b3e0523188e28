#include "daw/plugins/InsertPlugin.h"

namespace daw
{

const char* InsertPlugin::xmlTypeName = "insert";

InsertPlugin::InsertPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      manualAdjustMs (addParam ("manual adjust", "Manual Adjust", "manualAdjustMs", { -500.0f, 500.0f }, 0.0f))
{
}

InsertPlugin::~InsertPlugin() = default;

juce::String InsertPlugin::getName() const
{
    const auto name = state["name"].toString();
    return name.isNotEmpty() ? name : juce::String ("Insert");
}

void InsertPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.destBuffer != nullptr && rc.bufferNumSamples > 0)
        rc.destBuffer->clear (rc.bufferStartSample, rc.bufferNumSamples);
}

} // namespace daw
