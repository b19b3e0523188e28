#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

/** A value-tree listener for components that react the same way to any change: every callback
    ends in valueTreeChanged() unless a subclass overrides it. */
class ValueTreeAllEventListener : public juce::ValueTree::Listener
{
public:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { valueTreeChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                { valueTreeChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override         { valueTreeChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                 { valueTreeChanged(); }
    void valueTreeParentChanged (juce::ValueTree&) override                               { valueTreeChanged(); }

    virtual void valueTreeChanged() = 0;
};

} // namespace daw
