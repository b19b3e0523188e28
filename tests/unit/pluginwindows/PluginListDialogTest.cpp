#include "app/views/PluginMenu.h"
#include "app/views/PluginListDialog.h"

#include <gtest/gtest.h>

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
