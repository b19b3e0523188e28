#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace daw
{

class Edit;

/** Owns the window that shows a plugin (made by UIBehaviour::createPluginWindow) and remembers
    where it was. Message thread only. */
class PluginWindowState
{
public:
    explicit PluginWindowState (Edit* e) : edit (e) {}
    virtual ~PluginWindowState() = default;

    /** Asks the UI behaviour for a window when there is none, and shows it. */
    void showWindowExplicitly();
    void closeWindowExplicitly()                { pluginWindow.reset(); }
    bool isWindowShowing() const                { return pluginWindow != nullptr && pluginWindow->isShowing(); }

    Edit* const edit;
    std::unique_ptr<juce::Component> pluginWindow;
    std::optional<juce::Rectangle<int>> lastWindowBounds;
};

} // namespace daw
