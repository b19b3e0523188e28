#include "app/views/PluginWindow.h"
#include "app/views/AudioProcessorEditorContentComp.h"

namespace
{
    /** Where a window opens when its plugin has never shown one: a little inside the top left of
        the main display's usable area. */
    juce::Point<int> defaultWindowPosition()
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->userArea.getTopLeft() + juce::Point<int> (100, 100);

        return { 100, 100 };
    }

    juce::Point<int> rememberedPosition (const daw::PluginWindowState& state)
    {
        return state.lastWindowBounds.has_value() ? state.lastWindowBounds->getTopLeft()
                                                  : defaultWindowPosition();
    }
}

PluginWindow::PluginWindow (daw::Plugin& p)
    : juce::DocumentWindow (p.getName(), juce::Colour (0xff000000), juce::DocumentWindow::closeButton, true),
      plugin (p),
      state (*p.windowState)
{
    // The resize limits put the window's own constrainer in place, which then keeps the first
    // placement on screen: never above the top, at least 50 pixels showing at the sides and 30 at
    // the bottom.
    setResizeLimits (100, 50, 4000, 4000);

    if (auto* constrainer = getConstrainer())
        constrainer->setMinimumOnscreenAmounts (0x10000, 50, 30, 50);

    const auto position = rememberedPosition (state);
    setBounds (getLocalBounds() + position);
    setBoundsConstrained (getLocalBounds() + position);

    rebuildEditor();
}

PluginWindow::~PluginWindow()
{
    if (plugin.edit != nullptr)
        plugin.edit->flushPluginStateIfNeeded (plugin);

    replaceEditor ({});
}

std::unique_ptr<juce::Component> PluginWindow::create (daw::Plugin& plugin)
{
    if (auto* external = dynamic_cast<daw::ExternalPlugin*> (&plugin))
        if (external->getAudioPluginInstance() == nullptr)
            return {};

    /** Holds the modal state while the window is built, so input that reaches other windows
        meanwhile is dropped quietly. */
    struct Blocker : public juce::Component
    {
        void inputAttemptWhenModal() override {}
    };

    std::unique_ptr<PluginWindow> window;

    {
        Blocker blocker;
        blocker.enterModalState (false, nullptr, false);
        window = std::make_unique<PluginWindow> (plugin);
    }

    if (window->editor == nullptr)
        return {};

    window->showWindow();
    return window;
}

void PluginWindow::showWindow()
{
    setVisible (true);
    toFront (false);
    setBoundsConstrained (getBounds());
}

void PluginWindow::userTriedToCloseWindow()
{
    // The state owns and deletes this window.
    state.closeWindowExplicitly();
}

void PluginWindow::moved()
{
    state.lastWindowBounds = getBounds();

    if (plugin.edit != nullptr)
        plugin.edit->pluginChanged (plugin);
}

void PluginWindow::replaceEditor (std::unique_ptr<PluginEditor> newEditor)
{
    setConstrainer (nullptr);
    clearContentComponent();
    editor.reset();

    if (newEditor != nullptr)
    {
        editor = std::move (newEditor);
        setContentNonOwned (editor.get(), true);
    }

    const bool resizable = editor == nullptr || editor->isWindowResizable();
    setResizable (resizable, false);

    if (editor != nullptr && editor->isWindowResizable())
        setConstrainer (editor->getEditorConstrainer());
}

void PluginWindow::rebuildEditor()
{
    replaceEditor ({});
    replaceEditor (createEditorContent (plugin));
}

void PluginWindow::rebuildEditorLater()
{
    replaceEditor ({});

    juce::Component::SafePointer<PluginWindow> safeWindow (this);
    juce::Timer::callAfterDelay (50, [safeWindow]
    {
        if (auto* window = safeWindow.getComponent())
            window->rebuildEditor();
    });
}

std::unique_ptr<PluginEditor> createEditorContent (daw::Plugin& plugin)
{
    if (auto* external = dynamic_cast<daw::ExternalPlugin*> (&plugin))
        return std::make_unique<AudioProcessorEditorContentComp> (*external);

    return {};
}
