#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of a plugin window. */
class PluginEditor : public juce::Component
{
public:
    /** Whether the user may resize the window. */
    virtual bool isWindowResizable() const = 0;

    /** The constrainer the window takes while it is resizable (not owned), or none. */
    virtual juce::ComponentBoundsConstrainer* getEditorConstrainer() = 0;
};
