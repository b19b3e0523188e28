/*
 * Tests how the application opens, places, rebuilds and closes plugin windows, mostly with
 * in-process plugins from TestPluginFormat whose identifier picks an editor size, the generic
 * editor or a failed load. Each test gets a fresh engine with the application's UI behaviour and
 * an empty edit. Windows are opened through a plugin's window state, reached through windowOf, and
 * checked for title, content, bounds and the log line that names the plugin. Delayed work, such as
 * content rebuilds and footer updates, is driven by running the message loop for a fixed time or
 * until a condition holds.
 */
#include "TestPluginFormat.h"
#include "support/LogCapture.h"
#include "support/MessageLoopWait.h"

#include "app/TembrelUIBehaviour.h"
#include "app/views/PluginWindow.h"
#include "app/views/AudioProcessorEditorContentComp.h"
#include "app/views/PluginComponent.h"
#include "app/views/TrackFooterComponent.h"
#include "engine/synth/SoundfontSynth.h"

#include <gtest/gtest.h>

namespace
{
    /** An engine with the application's UI behaviour and the test plugin format, and one edit. */
    struct PluginWindowFixture : public ::testing::Test
    {
        // Registers the test format and the built-in SoundfontSynth type before the edit exists,
        // so the plugin cache can build both kinds.
        PluginWindowFixture()
        {
            auto& plugins = engine->getPluginManager();
            plugins.pluginFormatManager.addFormat (new TestPluginFormat());
            plugins.createBuiltInType<daw::SoundfontSynth>();

            // The edit is loaded from an empty file, so it starts with no plugins of its own; the
            // final option is passed as 30.
            const auto id = daw::ProjectItemID::createNewID (0);
            edit = std::make_unique<daw::Edit> (daw::Edit::Options { *engine, daw::loadEditFromFile (*engine, juce::File(), id), id,
                                                                     daw::Edit::forEditing, nullptr, 30 });
        }

        // Drops the edit before the engine it was built from, while the log capture and the JUCE
        // GUI initialiser declared beside them still exist.
        ~PluginWindowFixture() override
        {
            edit.reset();
            engine.reset();
        }

        // Builds a hosted plugin of the test format; the identifier picks its behaviour, e.g.
        // "editor:300x200" for an own editor of 300 by 200.
        daw::Plugin::Ptr hosted (const juce::String& name, const juce::String& identifier)
        {
            return edit->getPluginCache().createNewPlugin ("vst", TestPluginFormat::describe (name, identifier));
        }

        // Gives null both when the state has no window and when its window is not a PluginWindow.
        static PluginWindow* windowOf (daw::Plugin& p)
        {
            return dynamic_cast<PluginWindow*> (p.windowState->pluginWindow.get());
        }

        // Runs the dispatch loop for ms milliseconds, so that timers and async messages posted so
        // far get delivered.
        static void runMessageLoop (int ms)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
        }

        // Declared before the engine so that JUCE's GUI side is initialised before the engine is
        // constructed and outlives it.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<daw::Engine> engine = std::make_unique<daw::Engine> ("PluginWindowTests", std::make_unique<TembrelUIBehaviour>());
        std::unique_ptr<daw::Edit> edit;
        LogCapture log;
    };

    TEST_F (PluginWindowFixture, AHostedPluginOpensAWindowTitledWithItsName)
    {
        // An own editor of 300 by 200, which the content below is expected to keep exactly.
        auto plugin = hosted ("Green Box", "editor:300x200");
        ASSERT_NE (plugin, nullptr);

        plugin->windowState->showWindowExplicitly();
        auto* window = windowOf (*plugin);
        ASSERT_NE (window, nullptr);

        EXPECT_EQ (window->getName(), "Green Box");
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_TRUE (window->isShowing());
        EXPECT_TRUE (plugin->windowState->isWindowShowing());
        // Opening a window writes one log line that contains the plugin's name.
        EXPECT_EQ (log.count ("Green Box"), 1);

        // The content is the plugin's own editor at its own size; the user cannot resize it.
        auto* content = dynamic_cast<AudioProcessorEditorContentComp*> (window->getContentComponent());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getBounds().getWidth(), 300);
        EXPECT_EQ (content->getBounds().getHeight(), 200);
        // An own editor is used as it is, so the content must not hold the generic editor.
        EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (content->editor.get()), nullptr);
        EXPECT_FALSE (window->isResizable());
        EXPECT_EQ (window->getDesktopScaleFactor(), 1.0f);

        // The title bar holds only the close button.
        EXPECT_EQ (window->getCloseButton() != nullptr, true);
        EXPECT_EQ (window->getMinimiseButton(), nullptr);
        EXPECT_EQ (window->getMaximiseButton(), nullptr);
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff000000));

        plugin->windowState->closeWindowExplicitly();
    }

    TEST_F (PluginWindowFixture, APluginWithoutEditorOfItsOwnGetsTheGenericOne)
    {
        // The "generic" identifier makes a plugin that reports no editor, so the host has to
        // supply the generic one.
        auto plugin = hosted ("Plain", "generic");
        plugin->windowState->showWindowExplicitly();
        auto* window = windowOf (*plugin);
        ASSERT_NE (window, nullptr);

        auto* content = dynamic_cast<AudioProcessorEditorContentComp*> (window->getContentComponent());
        ASSERT_NE (content, nullptr);
        EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (content->editor.get()), nullptr);
        plugin->windowState->closeWindowExplicitly();
    }

    TEST_F (PluginWindowFixture, MovingAndReopeningKeepsTheBounds)
    {
        auto plugin = hosted ("Mover", "editor:320x240");
        plugin->windowState->showWindowExplicitly();
        auto* window = windowOf (*plugin);
        ASSERT_NE (window, nullptr);

        // Cleared first so that the check below shows the move alone marked the plugin as changed.
        plugin->hasChangedSinceFlush = false;
        window->setTopLeftPosition (432, 321);
        const auto moved = window->getBounds();
        EXPECT_EQ (moved.getTopLeft(), juce::Point<int> (432, 321));
        // The state records the new bounds as soon as the window moves, not only when it closes.
        EXPECT_EQ (plugin->windowState->lastWindowBounds, std::optional<juce::Rectangle<int>> (moved));
        EXPECT_TRUE (plugin->hasChangedSinceFlush);

        // The close button hands the window back to its state, which deletes it; closing writes
        // the plugin's changed state into the edit.
        window->closeButtonPressed();
        EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);
        EXPECT_FALSE (plugin->hasChangedSinceFlush);

        // Reopening has to use the bounds recorded before the close, so the window comes back at
        // 432, 321.
        plugin->windowState->showWindowExplicitly();
        auto* reopened = windowOf (*plugin);
        ASSERT_NE (reopened, nullptr);
        EXPECT_EQ (reopened->getBounds(), moved);
        plugin->windowState->closeWindowExplicitly();
    }

    TEST_F (PluginWindowFixture, AWindowRememberedOffScreenOpensPulledBackOnScreen)
    {
        auto plugin = hosted ("Stray", "editor:200x100");
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        // Bounds far above and to the left of any display, as if saved on a screen that is gone.
        plugin->windowState->lastWindowBounds = juce::Rectangle<int> (-5000, -5000, 200, 100);

        plugin->windowState->showWindowExplicitly();
        auto* window = windowOf (*plugin);
        ASSERT_NE (window, nullptr);
        const auto b = window->getBounds();
        // The window must open with its top inside the user area and at least 50 pixels of its
        // width reaching into the screen.
        EXPECT_GE (b.getY(), screen.getY());
        EXPECT_GE (b.getRight(), screen.getX() + 50);

        // Once open, it goes wherever it is moved.
        window->setTopLeftPosition (-150, screen.getBottom() - 10);
        // No pulling back happens for moves made while the window is open; the position is kept as
        // given, even partly off screen.
        EXPECT_EQ (window->getPosition(), juce::Point<int> (-150, screen.getBottom() - 10));
        plugin->windowState->closeWindowExplicitly();
    }

    TEST_F (PluginWindowFixture, BuiltInPluginsLogTheirNameAndOpenNoWindow)
    {
        for (auto type : { "reverb", "sfsynth", "volume" })
        {
            SCOPED_TRACE (type);
            // Built-in types need no description; each one still gets a window state.
            auto plugin = edit->getPluginCache().createNewPlugin (type, {});
            ASSERT_NE (plugin, nullptr);
            // The count is taken per plugin, so the check below shows that this request added no
            // top-level window.
            const auto numWindows = juce::TopLevelWindow::getNumTopLevelWindows();

            plugin->windowState->showWindowExplicitly();
            EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);
            EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), numWindows);
            // Even without a window, the request writes one log line with the plugin's name.
            EXPECT_EQ (log.count (plugin->getName()), 1);
        }
    }

    TEST_F (PluginWindowFixture, AHostedPluginThatDidNotLoadOpensNoWindow)
    {
        auto plugin = hosted ("Gone", "missing");

        // The cache may return null for a failed load; the test then has nothing to check and is
        // skipped, not failed.
        if (plugin == nullptr)
            GTEST_SKIP() << "the plugin cache made no object for a plugin that does not load";

        plugin->windowState->showWindowExplicitly();
        EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);
        EXPECT_EQ (log.count (plugin->getName()), 1);
    }

    TEST_F (PluginWindowFixture, AWindowStateOfNoPluginGetsNoWindowAndNoLogLine)
    {
        // A state made from the edit alone has no plugin to show.
        daw::PluginWindowState rackState (edit.get());
        const auto numLines = log.getLines().size();

        EXPECT_EQ (engine->getUIBehaviour().createPluginWindow (rackState), nullptr);
        // The line count must not change, so a state without a plugin logs nothing.
        EXPECT_EQ (log.getLines().size(), numLines);
    }

    TEST_F (PluginWindowFixture, ATinyEditorGivesAContentOfEightByEight)
    {
        // An editor of 4 by 4, smaller than the content allows.
        auto plugin = hosted ("Tiny", "editor:4x4");
        auto* external = dynamic_cast<daw::ExternalPlugin*> (plugin.get());
        ASSERT_NE (external, nullptr);

        // The content is built on its own, with no window, to check its size rule directly: 4 by 4
        // is expected to be raised to 8 by 8.
        AudioProcessorEditorContentComp content (*external);
        EXPECT_EQ (content.getWidth(), 8);
        EXPECT_EQ (content.getHeight(), 8);
        // The content hands out the editor's own constrainer rather than one of its own.
        EXPECT_EQ (content.getEditorConstrainer(), content.editor->getConstrainer());
    }

    TEST_F (PluginWindowFixture, AnEditorThatResizesItselfResizesTheWindowAndMarksThePlugin)
    {
        auto plugin = hosted ("Grower", "editor:300x200");
        plugin->windowState->showWindowExplicitly();
        auto* window = windowOf (*plugin);
        ASSERT_NE (window, nullptr);
        auto* content = dynamic_cast<AudioProcessorEditorContentComp*> (window->getContentComponent());
        ASSERT_NE (content, nullptr);
        // Cleared so the check below shows that the editor's own resize marked the plugin.
        plugin->hasChangedSinceFlush = false;

        // The editor resizes itself, as a plugin does; the content, and through it the window,
        // must follow to 500 by 260.
        content->editor->setSize (500, 260);
        EXPECT_EQ (content->getWidth(), 500);
        EXPECT_EQ (content->getHeight(), 260);
        EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), 500);
        EXPECT_TRUE (plugin->hasChangedSinceFlush);
        plugin->windowState->closeWindowExplicitly();
    }

    TEST_F (PluginWindowFixture, RecreatingTheContentDropsTheEditorAndBuildsItAgainLater)
    {
        auto plugin = hosted ("Rebuilt", "editor:300x200");
        plugin->windowState->showWindowExplicitly();
        auto* window = windowOf (*plugin);
        ASSERT_NE (window, nullptr);

        // Two requests within the delay: each drops the editor at once, each builds it again.
        engine->getUIBehaviour().recreatePluginWindowContentAsync (*plugin);
        engine->getUIBehaviour().recreatePluginWindowContentAsync (*plugin);
        EXPECT_EQ (window->getEditor(), nullptr);
        EXPECT_EQ (window->getContentComponent(), nullptr);

        // The rebuild is delayed by 50 ms; a loaded machine may take longer to get to it.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return window->getEditor() != nullptr; }));
        EXPECT_NE (window->getContentComponent(), nullptr);
        plugin->windowState->closeWindowExplicitly();
    }

    TEST_F (PluginWindowFixture, ClosingBeforeTheDelayedRebuildRebuildsNothing)
    {
        auto plugin = hosted ("Closed", "editor:300x200");
        plugin->windowState->showWindowExplicitly();
        ASSERT_NE (windowOf (*plugin), nullptr);

        engine->getUIBehaviour().recreatePluginWindowContentAsync (*plugin);
        // The close comes before the delayed rebuild runs; the 300 ms loop below gives that
        // rebuild time to fire, and it must not reopen anything.
        plugin->windowState->closeWindowExplicitly();
        runMessageLoop (300);
        EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);
    }

    TEST_F (PluginWindowFixture, RecreatingWithoutAWindowDoesNothing)
    {
        auto plugin = hosted ("Unshown", "editor:300x200");
        // A plugin whose window was never shown: the request, and any message it posts, must leave
        // it without a window.
        engine->getUIBehaviour().recreatePluginWindowContentAsync (*plugin);
        runMessageLoop (100);
        EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);
    }

    TEST_F (PluginWindowFixture, AnEditWithOpenPluginWindowsCanBeReleased)
    {
        auto plugin = hosted ("Left Open", "editor:300x200");
        plugin->windowState->showWindowExplicitly();
        ASSERT_NE (windowOf (*plugin), nullptr);
        // Drops the test's own reference, so the edit is the last owner of the plugin while its
        // window is open.
        plugin = nullptr;

        // Releasing the edit has to close the windows it still has open, leaving no top-level
        // windows.
        edit.reset();
        EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    }

    TEST_F (PluginWindowFixture, APluginOnTheMasterOpensItsWindowFromItsButtonAndLosesItWhenDeleted)
    {
        daw::Track* master = nullptr;

        // The edit's master track is found by scanning all tracks; the test stops if there is
        // none.
        for (auto* t : daw::getAllTracks (*edit))
            if (t->isMasterTrack())
                master = t;

        ASSERT_NE (master, nullptr);
        auto plugin = hosted ("Master Box", "editor:300x200");
        ASSERT_NE (plugin, nullptr);
        // Inserted at index 0 of the master plugin list, so the footer built below shows it as its
        // only button.
        edit->getMasterPluginList().insertPlugin (plugin, 0, nullptr);

        daw::SelectionManager selection (*engine);
        EditViewState viewState (*edit, selection);
        TrackFooterComponent footer (viewState, master);
        ASSERT_EQ (footer.getNumPluginButtons(), 1);

        // A left click selects the plugin and opens its window, as on a track.
        footer.getPluginButton (0)->triggerClick();
        // The window opens through the message loop, so the loop runs before the checks.
        runMessageLoop (100);
        EXPECT_TRUE (selection.isSelected (plugin.get()));
        auto* window = windowOf (*plugin);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Master Box");
        EXPECT_TRUE (window->isShowing());

        // Deleting the plugin closes its window at once, but the footer drops its button only
        // after the message loop has run.
        plugin->deleteFromParent();
        EXPECT_EQ (windowOf (*plugin), nullptr);
        EXPECT_EQ (edit->getMasterPluginList().size(), 0);
        runMessageLoop (50);
        EXPECT_EQ (footer.getNumPluginButtons(), 0);
    }
}
