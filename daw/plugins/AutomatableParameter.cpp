/*
 * Ties a parameter's value to one property of the plugin's state tree. setParameter writes through
 * the inherited AtomicStateValue, whose change report comes back synchronously into
 * valueChangedInState. That method passes the report on to the listeners unless the setter asked
 * for silence.
 */
#include "daw/plugins/AutomatableParameter.h"

namespace daw
{

AutomatableParameter::AutomatableParameter (const juce::String& idToUse, const juce::String& nameToUse,
                                            juce::ValueTree pluginState, const juce::Identifier& propertyName,
                                            juce::Range<float> valueRange, float defaultValue)
    : AtomicStateValue (std::move (pluginState), propertyName, defaultValue, valueRange),
      paramID (idToUse),
      paramName (nameToUse)
{
}

AutomatableParameter::~AutomatableParameter() = default;

void AutomatableParameter::setParameter (float newValue, juce::NotificationType notification)
{
    // The tree reports the change synchronously; the flag decides whether that report reaches the
    // listeners.
    const juce::ScopedValueSetter<bool> svs (notifyOnStateChange, notification != juce::dontSendNotification);
    set (newValue);
}

void AutomatableParameter::valueChangedInState()
{
    // The flag is true except inside a setParameter that sends no notification, so edits made
    // straight to the state tree still reach the listeners.
    if (notifyOnStateChange)
        listeners.call ([this] (Listener& l) { l.currentValueChanged (*this); });
}

} // namespace daw
