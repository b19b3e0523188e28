#include "app/views/PluginMenu.h"
#include "app/views/PluginListDialog.h"
#include "support/MessageLoopWait.h"
#include "support/TopLevelWindowSearch.h"
#include "TestPluginFormat.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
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
        auto* dialog = findShownWindow<juce::DialogWindow> ("Plugins");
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

namespace
{
    /** A format whose folder search waits until the test lets it end, and tells whether it ran on
        the message thread. Each identifier it finds is a plugin of that name. */
    struct HeldSearchFormat : public TestPluginFormat
    {
        juce::WaitableEvent searching, release;
        std::atomic<bool> searchedOnTheMessageThread { false };

        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& folders, bool, bool) override
        {
            // JUCE's scan, handed the plugins found, searches no folder.
            if (folders.getNumPaths() == 0)
                return {};

            searchedOnTheMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            searching.signal();
            release.wait (10000);
            return { "first", "second" };
        }

        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& found, const juce::String& id) override
        {
            found.add (std::make_unique<juce::PluginDescription> (describe (id, id)));
        }

        bool canScanForPlugins() const override                     { return true; }
        juce::FileSearchPath getDefaultLocationsToSearch() override { return juce::FileSearchPath ("/nowhere/held"); }
    };

    TEST (PluginListDialog, AFolderScanSearchesOffTheMessageThreadThenScansWhatItFound)
    {
        juce::ScopedJuceInitialiser_GUI init;
        daw::Engine engine ("PluginListDialogFolderScanTests");
        const auto settingsFolder = getPluginListSettingsFile (engine).getParentDirectory();
        const auto removeSettings = juce::ScopeGuard { [settingsFolder] { settingsFolder.deleteRecursively(); } };

        auto& manager = engine.getPluginManager();
        auto* format = new HeldSearchFormat();
        manager.pluginFormatManager.addFormat (format);
        manager.knownPluginList.setCustomScanner ({});   // the format describes its plugins itself

        PluginListDialogContent content (engine);
        content.scanFolders (*format);

        // The folders scanned last, the format's own at first, are offered; Scan searches them.
        auto* chooser = findShownWindow<juce::AlertWindow> ("Select folders to scan...");
        ASSERT_NE (chooser, nullptr);
        chooser->exitModalState (1);
        ASSERT_TRUE (runMessageLoopUntil ([format] { return format->searching.wait (0); }));
        EXPECT_FALSE (format->searchedOnTheMessageThread);

        // While the search lasts, a window says so, the message thread serves, and no scan runs.
        EXPECT_NE (findShownWindow<juce::AlertWindow> ("Scanning for plug-ins..."), nullptr);
        std::atomic<bool> served { false };
        juce::MessageManager::callAsync ([&served] { served = true; });
        EXPECT_TRUE (runMessageLoopUntil ([&served] { return served.load(); }));
        EXPECT_FALSE (content.isScanning());

        // Then JUCE's scan looks at what the search found.
        format->release.signal();
        ASSERT_TRUE (runMessageLoopUntil ([&content] { return content.isScanning(); }));
        ASSERT_TRUE (runMessageLoopUntil ([&content] { return ! content.isScanning(); }));

        juce::StringArray names;

        for (auto& type : manager.knownPluginList.getTypes())
            names.add (type.name);

        names.sort (false);
        EXPECT_EQ (names.joinIntoString (", "), "first, second");

        // The folders are kept for the next scan, as JUCE's scan keeps them.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile saved (getPluginListSettingsFile (engine), options);
        EXPECT_EQ (juce::PluginListComponent::getLastSearchPath (saved, *format).toString(), "/nowhere/held");
    }
}
