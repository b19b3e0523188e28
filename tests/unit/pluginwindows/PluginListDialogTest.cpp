#include "app/views/PluginMenu.h"
#include "app/views/PluginListDialog.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    juce::DialogWindow* findDialog (const juce::String& title)
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (dialog->getName() == title)
                    return dialog;

        return nullptr;
    }

    TEST (PluginListDialog, OpensModalOnTheEnginesKnownPluginsAndGoesWhenClosed)
    {
        juce::ScopedJuceInitialiser_GUI init;
        daw::Engine engine ("PluginListDialogTests");

        juce::PluginDescription known;
        known.name = "Amp";
        known.manufacturerName = "LV2 Examples";
        known.pluginFormatName = "LV2";
        known.fileOrIdentifier = "http://lv2plug.in/plugins/eg-amp";
        engine.getPluginManager().knownPluginList.addType (known);

        showPluginListDialog (engine);
        auto* dialog = findDialog ("Plugins");
        ASSERT_NE (dialog, nullptr);

        juce::Component::SafePointer<juce::DialogWindow> safeDialog (dialog);
        auto* content = dynamic_cast<PluginListDialogContent*> (dialog->getContentComponent());
        ASSERT_NE (content, nullptr);
        // Without a window manager the native frame is guessed, so the content may grow a little.
        EXPECT_NEAR (content->getWidth(), 800, 40);
        EXPECT_NEAR (content->getHeight(), 600, 40);
        EXPECT_TRUE (dialog->isCurrentlyModal());
        EXPECT_TRUE (dialog->isResizable());
        EXPECT_TRUE (dialog->isUsingNativeTitleBar());
        EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (0xff000000));

        // The list shows what the engine knows: one row for the one known plugin.
        EXPECT_EQ (content->getTableListBox().getModel()->getNumRows(), 1);

        dialog->closeButtonPressed();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_EQ (safeDialog.getComponent(), nullptr);
    }

    TEST (PluginListDialog, ContentIsTheListAtEightHundredBySixHundred)
    {
        juce::ScopedJuceInitialiser_GUI init;
        daw::Engine engine ("PluginListDialogTests");
        PluginListDialogContent content (engine);
        EXPECT_EQ (content.getWidth(), 800);
        EXPECT_EQ (content.getHeight(), 600);
    }

    TEST (PluginListDialog, ScansNoteThePluginInTheEnginesTemporaryFolder)
    {
        juce::ScopedJuceInitialiser_GUI init;
        daw::Engine engine ("PluginListDialogTests");

        EXPECT_EQ (getPluginScanDeadMansPedalFile (engine),
                   engine.getTemporaryFileManager().getTempDirectory().getChildFile ("PluginScanDeadMansPedal"));
    }
}

namespace
{
    TEST (PluginListDialog, TheMessageThreadAnswersAtOnceWhileAPluginHangsInAScan)
    {
        juce::ScopedJuceInitialiser_GUI init;
        daw::Engine engine ("PluginListDialogTests");
        auto& manager = engine.getPluginManager();
        juce::AudioPluginFormat* lv2 = nullptr;

        for (auto* f : manager.pluginFormatManager.getFormats())
            if (f->getName() == "LV2")
                lv2 = f;

        ASSERT_NE (lv2, nullptr);
        const juce::File bundle (TEMBREL_CRASHING_LV2_BUNDLE);
        lv2->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false);

        // The plugin never returns from loading: its child is given up on only after 30 s.
        PluginListDialogContent content (engine);
        content.scanFor (*lv2, { "urn:tembrel:test:hang-on-load" });
        ASSERT_TRUE (content.isScanning());

        for (int i = 0; i < 20; ++i)
        {
            std::atomic<bool> answered { false };
            const auto posted = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::callAsync ([&answered] { answered = true; });

            while (! answered && juce::Time::getMillisecondCounterHiRes() - posted < 1000.0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - posted, 100.0) << "call " << i;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        EXPECT_TRUE (content.isScanning()) << "the plugin stopped hanging too soon";
    }
}
