/*
 * Runs the plugin window path against real plugins that the machine's LV2 and, when the build
 * names one, VST3 formats can find. The first test opens each plugin that is found, checks its
 * title, size and log line, moves it, closes it and expects it to reopen at the moved bounds;
 * plugins not installed are reported and skipped, but at least one must be found. The second test
 * loads an LV2 bundle of the build's own, with no editor, and checks that the generic editor shows
 * its UTF-8 choice names and that picking one sets the plugin's parameter.
 */
#include "support/ComboBoxTexts.h"
#include "support/LogCapture.h"

#include "app/TembrelUIBehaviour.h"
#include "app/views/PluginWindow.h"
#include "app/views/AudioProcessorEditorContentComp.h"

#include <gtest/gtest.h>

namespace
{
    // A plugin named by its format and by the file or identifier that format looks up.
    struct RealPlugin
    {
        const char* formatName;
        juce::String fileOrIdentifier;
    };

    std::vector<RealPlugin> realPlugins()
    {
        // Two LV2 plugins named by URI; they are used only if the LV2 format can find them on this
        // machine.
        std::vector<RealPlugin> plugins { { "LV2", "http://lv2plug.in/plugins/eg-amp" },
                                          { "LV2", "http://drobilla.net/plugins/mda/Overdrive" } };
       #ifdef TEMBREL_TEST_GAIN_VST3
        // Added only when the build defines the path of a VST3 gain plugin.
        plugins.push_back ({ "VST3", juce::File (TEMBREL_TEST_GAIN_VST3).getFullPathName() });
       #endif
        return plugins;
    }

    /** The plugin's description as the format finds it (in this process: these are trusted). */
    std::optional<juce::PluginDescription> describe (daw::Engine& engine, const RealPlugin& plugin)
    {
        // Only formats whose name matches are asked; the first description found is used, and the
        // result is empty when no format finds any.
        for (auto* format : engine.getPluginManager().pluginFormatManager.getFormats())
        {
            if (format->getName() != plugin.formatName)
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, plugin.fileOrIdentifier);

            if (! found.isEmpty())
                return *found[0];
        }

        return std::nullopt;
    }

    /** An engine with the application's UI behaviour, and one edit. */
    struct RealPluginWindows : public ::testing::Test
    {
        static std::unique_ptr<daw::Edit> createEdit (daw::Engine& e)
        {
            const auto id = daw::ProjectItemID::createNewID (0);
            return std::make_unique<daw::Edit> (daw::Edit::Options { e, daw::loadEditFromFile (e, juce::File(), id), id,
                                                                     daw::Edit::forEditing, nullptr, 30 });
        }

        juce::ScopedJuceInitialiser_GUI init;
        LogCapture log;
        // Built after the GUI initialiser and the log capture declared before it, and destroyed
        // before them.
        daw::Engine engine { "RealPluginWindowTests", std::make_unique<TembrelUIBehaviour>() };
        // Built during member initialisation, after the engine it depends on, because it is
        // declared after it.
        std::unique_ptr<daw::Edit> edit = createEdit (engine);
    };

    TEST_F (RealPluginWindows, EachHostedPluginOpensAWindowTitledWithItsNameAndReopensWhereItWas)
    {
        int numShown = 0;

        for (auto& real : realPlugins())
        {
            SCOPED_TRACE (real.fileOrIdentifier.toStdString());
            auto description = describe (engine, real);

            // A missing plugin is reported on standard output and skipped; the check after the
            // loop fails only if none was found at all.
            if (! description.has_value())
            {
                std::cout << "not installed: " << real.fileOrIdentifier << std::endl;
                continue;
            }

            // Hosted plugins of any format go through the plugin cache under the "vst" type with
            // their description.
            auto plugin = edit->getPluginCache().createNewPlugin ("vst", *description);
            ASSERT_NE (plugin, nullptr);

            plugin->windowState->showWindowExplicitly();
            auto* window = dynamic_cast<PluginWindow*> (plugin->windowState->pluginWindow.get());
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), plugin->getName());
            EXPECT_EQ (window->getName(), description->name);
            EXPECT_TRUE (window->isShowing());
            // A real editor is expected to be larger than the 8 by 8 the content allows as its
            // least size.
            EXPECT_GT (window->getContentComponent()->getWidth(), 8);
            EXPECT_GT (window->getContentComponent()->getHeight(), 8);
            EXPECT_EQ (log.count (description->name), 1);

            // Each plugin is moved 10 pixels further right, e.g. 200, 210, 220, so the positions
            // differ from one plugin to the next.
            window->setTopLeftPosition (200 + 10 * numShown, 150);
            const auto moved = window->getBounds();
            window->closeButtonPressed();
            EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);

            plugin->windowState->showWindowExplicitly();
            ASSERT_NE (plugin->windowState->pluginWindow, nullptr);
            // Reopening must restore the bounds recorded when the window was moved.
            EXPECT_EQ (plugin->windowState->pluginWindow->getBounds(), moved);
            ++numShown;
        }

        // Fails the test when none of the listed plugins was installed.
        EXPECT_GT (numShown, 0) << "no real plugin with an editor was found";

        // Windows still open go with the edit, before the plugins they show.
        edit.reset();
        EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    }

    TEST_F (RealPluginWindows, AnLv2PluginsGenericEditorNamesItsChoicesInUtf8AndSetsThePlugin)
    {
        // A plugin of the build's own, with no editor of its own, whose choices are named in UTF-8
        // ("0°", "90°", "180°").
        const juce::File bundle (TEMBREL_LIFECYCLE_LV2_BUNDLE);

        // Points the LV2 format at the bundle's parent directory, without descending further, so
        // the test plugin's URI can be described.
        for (auto* format : engine.getPluginManager().pluginFormatManager.getFormats())
            if (format->getName() == "LV2")
                format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false);

        const auto description = describe (engine, { "LV2", "urn:tembrel:test:utf8-labels" });
        ASSERT_TRUE (description.has_value());
        auto plugin = edit->getPluginCache().createNewPlugin ("vst", *description);
        auto* external = dynamic_cast<daw::ExternalPlugin*> (plugin.get());
        ASSERT_NE (external, nullptr);
        // On a failed load the message carries the plugin's own load error.
        ASSERT_TRUE (external->isLoaded()) << external->getLoadError();

        plugin->windowState->showWindowExplicitly();
        auto* window = dynamic_cast<PluginWindow*> (plugin->windowState->pluginWindow.get());
        ASSERT_NE (window, nullptr);
        auto* content = dynamic_cast<AudioProcessorEditorContentComp*> (window->getContentComponent());
        ASSERT_NE (content, nullptr);
        ASSERT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (content->editor.get()), nullptr);

        // The generic editor is expected to show the plugin's one choice parameter as a single
        // combo box.
        const auto boxes = findComboBoxes (*content);
        ASSERT_EQ (boxes.size(), 1u);
        EXPECT_EQ (itemTexts (*boxes[0]), juce::StringArray (juce::String::fromUTF8 ("0\xc2\xb0"),
                                                             juce::String::fromUTF8 ("90\xc2\xb0"),
                                                             juce::String::fromUTF8 ("180\xc2\xb0")));
        EXPECT_EQ (boxes[0]->getText(), juce::String::fromUTF8 ("0\xc2\xb0"));

        // Picks the last of the three choices synchronously; the plugin's own parameter and the
        // engine's automatable parameter must both read 1.0.
        boxes[0]->setSelectedItemIndex (2, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (external->getAudioPluginInstance()->getParameters()[0]->getValue(), 1.0f);
        EXPECT_FLOAT_EQ (external->getAutomatableParameters()[0]->getCurrentValue(), 1.0f);

        // Closing the window takes the editor and its stand-in away; the plugin goes on.
        window->closeButtonPressed();
        EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);
        EXPECT_TRUE (external->isLoaded());
    }
}
