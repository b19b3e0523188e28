#pragma once

#include "daw/Plugin.h"

#include <vector>

namespace daw
{

/** One plugin type that comes with the layer: its type name and how to build one. */
struct BuiltInPluginType
{
    juce::String typeName;
    Plugin::Ptr (*create) (const PluginCreationInfo&);
};

/** The built-in plugin types (the mixer plugins, effects, MIDI and routing plugins, and the instruments), which every
    plugin manager registers when it is created. A new built-in plugin adds itself here. */
const std::vector<BuiltInPluginType>& getBuiltInPluginTypes();

} // namespace daw
