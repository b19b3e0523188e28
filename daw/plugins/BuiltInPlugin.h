#pragma once

#include "daw/Plugin.h"
#include "daw/plugins/AutomatableParameter.h"

namespace daw
{

/** Common ground of the built-in effects: a plugin whose settings are automatable parameters
    stored in its own state tree. */
class BuiltInPlugin : public Plugin
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BuiltInPlugin>;

    explicit BuiltInPlugin (const PluginCreationInfo&);
    ~BuiltInPlugin() override;

    /** Built-in plugins hold nothing that outlives a render, so there is nothing to release. */
    void deinitialise() override {}

    const juce::ReferenceCountedArray<AutomatableParameter>& getAutomatableParameters() const noexcept
    {
        return parameters;
    }

    /** The parameter with this id, or null. */
    AutomatableParameter::Ptr getAutomatableParameterByID (const juce::String& paramID) const;

protected:
    AutomatableParameter::Ptr addParam (const juce::String& paramID, const juce::String& paramName,
                                        const juce::Identifier& propertyName,
                                        juce::Range<float> valueRange, float defaultValue);

private:
    juce::ReferenceCountedArray<AutomatableParameter> parameters;

    JUCE_DECLARE_NON_COPYABLE (BuiltInPlugin)
};

} // namespace daw
