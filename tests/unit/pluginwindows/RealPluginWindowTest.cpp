#include "support/LogCapture.h"

#include "app/TembrelUIBehaviour.h"
#include "app/views/PluginWindow.h"
#include "app/views/AudioProcessorEditorContentComp.h"

#include <gtest/gtest.h>

namespace
{
    struct RealPlugin
    {
        const char* formatName;
        juce::String fileOrIdentifier;
    };

    std::vector<RealPlugin> realPlugins()
    {
        std::vector<RealPlugin> plugins { { "LV2", "http://lv2plug.in/plugins/eg-amp" },
                                          { "LV2", "http://drobilla.net/plugins/mda/Overdrive" } };
       #ifdef TEMBREL_TEST_GAIN_VST3
        plugins.push_back ({ "VST3", juce::File (TEMBREL_TEST_GAIN_VST3).getFullPathName() });
       #endif
        return plugins;
    }

    /** The plugin's description as the format finds it (in this process: these are trusted). */
    std::optional<juce::PluginDescription> describe (daw::Engine& engine, const RealPlugin& plugin)
    {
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

    TEST (RealPluginWindows, EachHostedPluginOpensAWindowTitledWithItsNameAndReopensWhereItWas)
    {
        juce::ScopedJuceInitialiser_GUI init;
        LogCapture log;
        daw::Engine engine ("RealPluginWindowTests", std::make_unique<TembrelUIBehaviour>());
        const auto id = daw::ProjectItemID::createNewID (0);
        auto edit = std::make_unique<daw::Edit> (daw::Edit::Options { engine, daw::loadEditFromFile (engine, juce::File(), id), id,
                                                                      daw::Edit::forEditing, nullptr, 30 });
        int numShown = 0;

        for (auto& real : realPlugins())
        {
            SCOPED_TRACE (real.fileOrIdentifier.toStdString());
            auto description = describe (engine, real);

            if (! description.has_value())
            {
                std::cout << "not installed: " << real.fileOrIdentifier << std::endl;
                continue;
            }

            auto plugin = edit->getPluginCache().createNewPlugin ("vst", *description);
            ASSERT_NE (plugin, nullptr);

            plugin->windowState->showWindowExplicitly();
            auto* window = dynamic_cast<PluginWindow*> (plugin->windowState->pluginWindow.get());
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), plugin->getName());
            EXPECT_EQ (window->getName(), description->name);
            EXPECT_TRUE (window->isShowing());
            EXPECT_GT (window->getContentComponent()->getWidth(), 8);
            EXPECT_GT (window->getContentComponent()->getHeight(), 8);
            EXPECT_EQ (log.count (description->name), 1);

            window->setTopLeftPosition (200 + 10 * numShown, 150);
            const auto moved = window->getBounds();
            window->closeButtonPressed();
            EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);

            plugin->windowState->showWindowExplicitly();
            ASSERT_NE (plugin->windowState->pluginWindow, nullptr);
            EXPECT_EQ (plugin->windowState->pluginWindow->getBounds(), moved);
            ++numShown;
        }

        EXPECT_GT (numShown, 0) << "no real plugin with an editor was found";

        // Windows still open go with the edit, before the plugins they show.
        edit.reset();
        EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    }
}
