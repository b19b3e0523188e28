#pragma once

#include "daw/PluginHost.h"

namespace daw
{

/** The name of an aux bus, kept in the edit's "AUXBUSNAMES" tree as the property "bus<N>" (N
    0-based); a bus without a name (or without a host to ask) is "Bus <N + 1>". */
juce::String getAuxBusName (const PluginHost*, int busNum);
void setAuxBusName (PluginHost&, int busNum, const juce::String& name);

} // namespace daw
