/*
 * Tests the engine's hooks on plugins and edits. The UI behaviour is asked to make a plugin
 * window, and the window is owned by the plugin's window state. A flush of a plugin's state runs
 * only after the edit records a change to that plugin. An all-event listener counts every change
 * to the edit's tree.
 */
#include "DawTestHelpers.h"
#include "TestPlugins.h"

namespace daw::test
{

namespace
{
    // Records each window request and returns an empty component, so no real UI is needed.
    struct WindowMakingUI : public UIBehaviour
    {
        std::unique_ptr<juce::Component> createPluginWindow (PluginWindowState& state) override
        {
            ++numWindowsMade;
            lastState = &state;
            return std::make_unique<juce::Component>();
        }

        int numWindowsMade = 0;
        PluginWindowState* lastState = nullptr;
    };

    // Counts flush requests in place of GainPlugin's own flush.
    struct FlushCounting : public GainPlugin
    {
        using GainPlugin::GainPlugin;
        void flushPluginStateToValueTree() override   { ++numFlushes; }
        int numFlushes = 0;
    };
}

TEST (DawPluginHooks, WindowStateAsksTheUiBehaviourOnceAndOwnsTheWindow)
{
    // Needed because a juce::Component is created.
    juce::ScopedJuceInitialiser_GUI init;
    auto ui = std::make_unique<WindowMakingUI>();
    auto* uiPtr = ui.get();
    // The engine takes ownership of ui; uiPtr stays usable for reading the counts while engine
    // lives.
    Engine engine ("DawTests", std::move (ui));
    registerTestPlugins (engine);
    auto edit = createTestEdit (engine);
    auto plugin = edit->getPluginCache().createNewPlugin (GainPlugin::xmlTypeName, {});

    plugin->windowState->showWindowExplicitly();
    // The second call must reuse the open window, leaving the count at 1.
    plugin->windowState->showWindowExplicitly();
    EXPECT_EQ (uiPtr->numWindowsMade, 1);
    EXPECT_EQ (uiPtr->lastState, plugin->windowState.get());
    // The state handed to the UI is the plugin's own WindowState, tied back to this plugin.
    EXPECT_EQ (&dynamic_cast<Plugin::WindowState*> (uiPtr->lastState)->plugin, plugin.get());
    EXPECT_NE (plugin->windowState->pluginWindow, nullptr);

    plugin->windowState->closeWindowExplicitly();
    EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);
}

TEST_F (EditFixture, ChangedPluginsAreFlushedOnceWhenAsked)
{
    engine->getPluginManager().registerType ("flushCounting", [] (const PluginCreationInfo& info) -> Plugin::Ptr
                                                             { return new FlushCounting (info); });
    auto plugin = edit->getPluginCache().createNewPlugin ("flushCounting", {});
    auto* counting = dynamic_cast<FlushCounting*> (plugin.get());

    // With no change recorded yet, asking to flush does nothing.
    edit->flushPluginStateIfNeeded (*plugin);
    EXPECT_EQ (counting->numFlushes, 0);

    edit->pluginChanged (*plugin);
    edit->flushPluginStateIfNeeded (*plugin);
    // The first request clears the pending change, so this one does not flush again.
    edit->flushPluginStateIfNeeded (*plugin);
    EXPECT_EQ (counting->numFlushes, 1);
}

TEST_F (EditFixture, AllEventListenerFunnelsEveryChange)
{
    struct Counter : public ValueTreeAllEventListener
    {
        void valueTreeChanged() override   { ++changes; }
        int changes = 0;
    } counter;

    edit->state.addListener (&counter);
    track (0).setName ("renamed");
    edit->ensureNumberOfAudioTracks (2);
    edit->state.removeListener (&counter);

    // At least two: the rename and the new track each change the tree; the exact count is not
    // fixed.
    EXPECT_GE (counter.changes, 2);
}

} // namespace daw::test
