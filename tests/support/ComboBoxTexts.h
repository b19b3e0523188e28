#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Every juce::ComboBox inside the component (itself included), in the order of the component tree:
    what a generic plugin editor offers for each parameter with choices. */
inline std::vector<juce::ComboBox*> findComboBoxes (juce::Component& component)
{
    std::vector<juce::ComboBox*> result;

    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        result.push_back (box);

    for (auto* child : component.getChildren())
        for (auto* box : findComboBoxes (*child))
            result.push_back (box);

    return result;
}

/** The texts of the box's items, in its order. */
inline juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}
