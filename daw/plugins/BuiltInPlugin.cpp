/*
 * Keeps the plugin's automatable parameters in one reference-counted array. addParam builds each
 * parameter on the plugin's own state tree and stores it, and the lookup walks that array by id.
 */
#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

BuiltInPlugin::BuiltInPlugin (const PluginCreationInfo& info)
    : Plugin (info)
{
}

BuiltInPlugin::~BuiltInPlugin() = default;

AutomatableParameter::Ptr BuiltInPlugin::getAutomatableParameterByID (const juce::String& paramID) const
{
    // Linear search; if two parameters share an id, the one added first is returned.
    for (auto* p : parameters)
        if (p->paramID == paramID)
            return p;

    return {};
}

AutomatableParameter::Ptr BuiltInPlugin::addParam (const juce::String& paramID, const juce::String& paramName,
                                                   const juce::Identifier& propertyName,
                                                   juce::Range<float> valueRange, float defaultValue)
{
    // The parameter is given the plugin's state tree, so its value lives in that tree's property.
    AutomatableParameter::Ptr p (new AutomatableParameter (paramID, paramName, state, propertyName,
                                                           valueRange, defaultValue));
    parameters.add (p);
    return p;
}

} // namespace daw
