#pragma once

#include "app/views/EditViewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A small button for one plugin of a track, labelled with the first letter of its name: a click
    selects the plugin and opens its window; a right click offers "Delete". */
class PluginComponent : public juce::TextButton
{
public:
    PluginComponent (EditViewState&, daw::Plugin::Ptr);
    ~PluginComponent() override;

    daw::Plugin& getPlugin() const noexcept     { return *plugin; }

    /** The text a plugin's button shows: the first character of its name. */
    static juce::String buttonTextFor (const juce::String& pluginName);

private:
    EditViewState& viewState;
    daw::Plugin::Ptr plugin;

    void clicked (const juce::ModifierKeys&) override;

    JUCE_DECLARE_NON_COPYABLE (PluginComponent)
};
