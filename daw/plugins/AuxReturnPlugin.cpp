/*
 * Keeps its bus number in the plugin state as an integer within 0..31. Each block it mixes that
 * bus from the render's shared aux buffers into its track's buffer, which only has content once
 * the sends of that bus have run in the same block.
 */
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxBusBuffers.h"
#include "daw/plugins/AuxBusNames.h"

namespace daw
{

const char* AuxReturnPlugin::xmlTypeName = "auxreturn";

AuxReturnPlugin::AuxReturnPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      busNum (state, "busNum", 0.0f, { 0.0f, (float) AuxBusBuffers::numBuses - 1 }, AtomicStateValue::Kind::integer)
{
}

AuxReturnPlugin::~AuxReturnPlugin() = default;

juce::String AuxReturnPlugin::getName() const
{
    return "Return: " + getAuxBusName (host, getBusNumber());
}

void AuxReturnPlugin::setBusNumber (int n)    { busNum.set ((float) n); }

void AuxReturnPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    // Without aux buffers, a destination or any samples, the track's audio is left as it is.
    if (rc.auxBuses != nullptr && rc.destBuffer != nullptr && rc.bufferNumSamples > 0)
        rc.auxBuses->addBusTo (getBusNumber(), *rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
}

} // namespace daw
