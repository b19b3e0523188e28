#include "HostingTestSupport.h"

#include "daw/engine/OutOfProcessPluginScanner.h"

namespace daw::test
{

namespace
{
    /** Scans short: the hanging plugin is given up on after this long. */
    constexpr int scanTimeoutMs = 3000;

    struct ScanFixture : public EditFixture
    {
        ScanFixture()
        {
            list().setCustomScanner (std::make_unique<OutOfProcessPluginScanner> (scanTimeoutMs));
        }

        juce::KnownPluginList& list()   { return engine->getPluginManager().knownPluginList; }
    };
}

//==============================================================================
struct ScanCase
{
    const char* formatName;
    juce::String (*fileOrIdentifier)();
    const char* expectedName;    // null: refused
};

class ScanOne : public ScanFixture,
                public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P (ScanOne, FindsWorkingPluginsAndRefusesThoseThatCrashOrHang)
{
    const auto& c = GetParam();
    const auto id = c.fileOrIdentifier();
    auto found = scanPlugin (engine->getPluginManager(), c.formatName, id);

    if (c.expectedName != nullptr)
    {
        ASSERT_EQ (found.size(), 1);
        EXPECT_EQ (found[0].name, c.expectedName);
        EXPECT_EQ (list().getNumTypes(), 1);
        EXPECT_FALSE (list().getBlacklistedFiles().contains (id));
    }
    else
    {
        EXPECT_TRUE (found.isEmpty());
        EXPECT_EQ (list().getNumTypes(), 0);
        EXPECT_TRUE (list().getBlacklistedFiles().contains (id));
    }
}

INSTANTIATE_TEST_SUITE_P (Plugins, ScanOne, ::testing::Values (
    ScanCase { "LV2", [] { return juce::String (egAmpUri); }, "Simple Amplifier" },
    ScanCase { "LV2", [] { return juce::String (jx10Uri); }, "MDA JX10" },
    ScanCase { "VST3", [] { return getTestGainVst3().getFullPathName(); }, "Tembrel Test Gain" },
    ScanCase { "LV2", [] { return juce::String (crashOnLoadUri); }, nullptr },
    ScanCase { "LV2", [] { return juce::String (hangOnLoadUri); }, nullptr }));

//==============================================================================
TEST_F (ScanFixture, ADirectoryScanListsTheFailuresAndCarriesOn)
{
    // As the plugin list dialog scans: every LV2 plugin on the machine, one file at a time.
    auto* lv2 = findFormat (engine->getPluginManager(), "LV2");
    ASSERT_NE (lv2, nullptr);
    juce::PluginDirectoryScanner scanner (list(), *lv2, lv2->getDefaultLocationsToSearch(), true, {}, false);
    juce::String name;

    while (scanner.scanNextFile (true, name)) {}

    // The dialog shows refused plugins as such, apart from the files that held none.
    const auto refused = list().getBlacklistedFiles();
    EXPECT_TRUE (refused.contains (crashOnLoadUri)) << refused.joinIntoString (", ");
    EXPECT_TRUE (refused.contains (hangOnLoadUri));
    EXPECT_EQ (refused.size(), 2) << refused.joinIntoString (", ");
    EXPECT_TRUE (scanner.getFailedFiles().isEmpty()) << scanner.getFailedFiles().joinIntoString (", ");

    juce::StringArray names;

    for (auto& t : list().getTypes())
        names.add (t.name);

    EXPECT_TRUE (names.contains ("Simple Amplifier"));
    EXPECT_TRUE (names.contains ("MDA JX10"));
}

TEST_F (ScanFixture, AMissingScannerProgramRefusesInsteadOfScanningHere)
{
    OutOfProcessPluginScanner::setScannerProgramForTesting (juce::File ("/nowhere/tembrel-plugin-scanner"));
    auto found = scanPlugin (engine->getPluginManager(), "LV2", egAmpUri);
    OutOfProcessPluginScanner::setScannerProgramForTesting ({});

    EXPECT_TRUE (found.isEmpty());
    EXPECT_TRUE (list().getBlacklistedFiles().contains (egAmpUri));
}

//==============================================================================
TEST (KnownPluginStorage, TheListAndItsRefusalsSurviveARestart)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::TemporaryFile folder;

    {
        Engine engine ("HostingTests");
        engine.getPropertyStorage().setStorageFolder (folder.getFile());
        engine.getPluginManager().restoreKnownPluginList();
        ASSERT_EQ (scanPlugin (engine.getPluginManager(), "LV2", egAmpUri).size(), 1);
        scanPlugin (engine.getPluginManager(), "LV2", crashOnLoadUri);

        // The list tells of its changes asynchronously, on the message thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    Engine restarted ("HostingTests");
    restarted.getPropertyStorage().setStorageFolder (folder.getFile());
    auto& list = restarted.getPluginManager().knownPluginList;
    EXPECT_EQ (list.getNumTypes(), 0);

    restarted.getPluginManager().restoreKnownPluginList();
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].name, "Simple Amplifier");
    EXPECT_TRUE (list.getBlacklistedFiles().contains (crashOnLoadUri));
}

} // namespace daw::test
