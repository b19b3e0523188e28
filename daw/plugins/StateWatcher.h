#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace daw
{

/** Calls back on the message thread when a part of a plugin's state that the plugin keeps as text
    or child trees (mappings, connections, sounds) changes, so that it can rebuild what the audio
    thread reads. Watches either one property of the state itself, or its children: children
    added, removed or moved, and any property of a child. Other properties of the state (the
    parameters) do not call back. */
class StateWatcher : private juce::ValueTree::Listener
{
public:
    /** Watches the state's children. */
    StateWatcher (juce::ValueTree stateToWatch, std::function<void()> onChange)
        : StateWatcher (std::move (stateToWatch), {}, std::move (onChange)) {}

    /** Watches one property of the state. */
    StateWatcher (juce::ValueTree stateToWatch, const juce::Identifier& propertyToWatch, std::function<void()> onChange)
        : state (std::move (stateToWatch)), property (propertyToWatch), callback (std::move (onChange))
    {
        state.addListener (this);
    }

    ~StateWatcher() override    { state.removeListener (this); }

private:
    juce::ValueTree state;
    const juce::Identifier property;
    std::function<void()> callback;

    bool watchesChildren() const noexcept       { return ! property.isValid(); }
    void changed()                              { if (callback) callback(); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& changedProperty) override
    {
        if (tree == state ? changedProperty == property : watchesChildren())
            changed();
    }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override           { if (watchesChildren()) changed(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override    { if (watchesChildren()) changed(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override            { if (watchesChildren()) changed(); }
    void valueTreeRedirected (juce::ValueTree&) override                             { changed(); }

    JUCE_DECLARE_NON_COPYABLE (StateWatcher)
};

} // namespace daw
