#pragma once

#include "daw/plugins/AtomicStateValue.h"

#include <juce_events/juce_events.h>

namespace daw
{

/** A plugin parameter whose value lives in one property of the plugin's state tree.

    setParameter() runs on the message thread; the audio thread reads getCurrentValue(), a plain
    atomic load, so a render block never waits for a change. */
class AutomatableParameter : public juce::ReferenceCountedObject,
                             private AtomicStateValue
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AutomatableParameter>;

    AutomatableParameter (const juce::String& paramID, const juce::String& paramName,
                          juce::ValueTree pluginState, const juce::Identifier& propertyName,
                          juce::Range<float> valueRange, float defaultValue);
    ~AutomatableParameter() override;

    /** Message thread: holds the value within the range, stores it in the plugin's state and, unless
        told not to, tells the listeners. */
    void setParameter (float newValue, juce::NotificationType);

    /** Any thread, lock-free. */
    float getCurrentValue() const noexcept            { return get(); }

    juce::Range<float> getValueRange() const noexcept { return getLegalRange(); }
    using AtomicStateValue::getDefaultValue;
    using AtomicStateValue::getPropertyName;

    const juce::String paramID;
    const juce::String paramName;

    struct Listener
    {
        virtual ~Listener() = default;
        /** Message thread, after the value changed (through the parameter or its state tree). */
        virtual void currentValueChanged (AutomatableParameter&) = 0;
    };

    void addListener (Listener* l)                    { listeners.add (l); }
    void removeListener (Listener* l)                 { listeners.remove (l); }

private:
    juce::ListenerList<Listener> listeners;
    bool notifyOnStateChange = true;

    void valueChangedInState() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomatableParameter)
};

} // namespace daw
