#include "app/views/PluginComponent.h"

PluginComponent::PluginComponent (EditViewState& vs, daw::Plugin::Ptr p)
    : juce::TextButton (buttonTextFor (p->getName())),
      viewState (vs),
      plugin (std::move (p))
{
}

PluginComponent::~PluginComponent() = default;

juce::String PluginComponent::buttonTextFor (const juce::String& pluginName)
{
    return pluginName.substring (0, 1);
}

void PluginComponent::clicked (const juce::ModifierKeys& modifiers)
{
    viewState.selectionManager.selectOnly (plugin.get());

    if (modifiers.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Delete");

        // The button may be deleted while the menu is open (the track's plugins rebuilt): hold
        // the plugin, not the button.
        const auto keepPlugin = plugin;

        if (menu.showAt (this) == 1)
            keepPlugin->deleteFromParent();
    }
    else
    {
        plugin->windowState->showWindowExplicitly();
    }
}
