#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** The engine's settings store. Kept in memory: nothing the engine stores must outlive the process. */
class PropertyStorage
{
public:
    explicit PropertyStorage (const juce::String& appName) : applicationName (appName) {}
    virtual ~PropertyStorage() = default;

    virtual juce::String getApplicationName()   { return applicationName; }

    virtual juce::var getCustomProperty (const juce::String& key)
    {
        const juce::ScopedLock sl (lock);
        return values[key];
    }

    virtual void setCustomProperty (const juce::String& key, const juce::var& value)
    {
        const juce::ScopedLock sl (lock);
        values.set (key, value);
    }

    virtual void removeCustomProperty (const juce::String& key)
    {
        const juce::ScopedLock sl (lock);
        values.remove (key);
    }

private:
    juce::String applicationName;
    juce::CriticalSection lock;
    juce::NamedValueSet values;
};

} // namespace daw
