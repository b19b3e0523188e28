/*
 * Tests scanning through the OutOfProcessPluginScanner that ScanFixture installs on the engine's
 * KnownPluginList. Working plugins are listed, and plugins that crash, hang or fail to load are
 * put on the list's blacklist, keyed by the file or identifier that was scanned. A directory scan
 * carries on past such plugins, and a rescan tests only bundles whose files changed. Other tests
 * check that scratch folders are removed, that a blacklisted plugin is not loaded in the engine,
 * and that the list and the blacklist outlive an engine. A test that points the scanner at a
 * missing program with setScannerProgramForTesting sets it back with an empty File.
 */
#include "HostingTestSupport.h"

#include "daw/engine/OutOfProcessPluginScanner.h"
#include "daw/engine/ScratchFolder.h"
#include "support/LogCapture.h"

#include <unistd.h>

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
            // The timeout is what lets the hang-on-load case end as a refusal instead of blocking
            // the test.
            list().setCustomScanner (std::make_unique<OutOfProcessPluginScanner> (scanTimeoutMs));
        }

        juce::KnownPluginList& list()   { return engine->getPluginManager().knownPluginList; }
    };
}

//==============================================================================
struct ScanCase
{
    const char* formatName;
    // A function rather than a string, so that a path such as the built VST3's is worked out when
    // the test runs, not while the case list is built during static initialisation.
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

    // A plugin that is found gives exactly one type and stays off the blacklist. A refused plugin
    // adds nothing to the list, and the id it was scanned by is blacklisted.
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

// The last two cases have no expected name: they expect a refusal.
INSTANTIATE_TEST_SUITE_P (Plugins, ScanOne, ::testing::Values (
    ScanCase { "LV2", [] { return juce::String (egAmpUri); }, "Simple Amplifier" },
    ScanCase { "LV2", [] { return juce::String (jx10Uri); }, "MDA JX10" },
    ScanCase { "VST3", [] { return getTestGainVst3().getFullPathName(); }, "Tembrel Test Gain" },
    ScanCase { "LV2", [] { return juce::String (crashOnLoadUri); }, nullptr },
    ScanCase { "LV2", [] { return juce::String (hangOnLoadUri); }, nullptr }));

//==============================================================================
namespace
{
    /** A folder of LV2 bundles of its own, linked from where they are. */
    struct Lv2Folder
    {
        explicit Lv2Folder (std::initializer_list<juce::File> bundles)
        {
            // TemporaryFile only picks an unused name; this line makes a directory of it.
            folder.getFile().createDirectory();

            for (auto& b : bundles)
                b.createSymbolicLink (folder.getFile().getChildFile (b.getFileName()), true);
        }

        // The search path is this one folder, so the scan reaches nothing else that is installed.
        juce::FileSearchPath path() const   { return juce::FileSearchPath (folder.getFile().getFullPathName()); }

        const juce::TemporaryFile folder;
    };

    juce::StringArray namesOf (juce::KnownPluginList& list)
    {
        juce::StringArray names;

        for (auto& t : list.getTypes())
            names.add (t.name);

        return names;
    }

    /** Scans the folder as the plugin list dialog does, one file at a time. */
    juce::StringArray scanFolder (PluginManager& manager, const juce::FileSearchPath& path)
    {
        auto* lv2 = findFormat (manager, "LV2");
        // The arguments are: search recursively, no dead-man's-pedal file, and no plugins that
        // need asynchronous instantiation. findFormat's result is dereferenced unchecked, so the
        // LV2 format must exist.
        juce::PluginDirectoryScanner scanner (manager.knownPluginList, *lv2, path, true, {}, false);
        juce::String name;

        // True asks to skip files already in the list, which is what the rescan test depends on.
        // The loop ends when there are no files left.
        while (scanner.scanNextFile (true, name)) {}

        // Files the scanner refuses go to the blacklist instead, so this list should come back
        // empty.
        return scanner.getFailedFiles();
    }
}

TEST_F (ScanFixture, ADirectoryScanListsTheFailuresAndCarriesOn)
{
    const Lv2Folder folder { getCrashingLv2Bundle(), getLifecycleLv2Bundle(),
                             getDebianTestLv2Folder().getChildFile ("so-synth.lv2"),
                             getDebianTestLv2Folder().getChildFile ("u_law-swh.lv2") };

    const auto failed = scanFolder (engine->getPluginManager(), folder.path());

    // Refused: the plugins that crash or hang, and Debian's so-synth, which needs a symbol today's
    // C library no longer has.
    auto refused = list().getBlacklistedFiles();
    // A case-sensitive sort gives a fixed order, so the joined string can be compared as a whole.
    refused.sort (false);
    EXPECT_EQ (refused.joinIntoString (", "), "urn:50m30n3:plugins:SO-404, urn:50m30n3:plugins:SO-666, urn:50m30n3:plugins:SO-kl5, "
                                              "urn:tembrel:test:crash-on-load, urn:tembrel:test:hang-on-load");
    EXPECT_TRUE (failed.isEmpty()) << failed.joinIntoString (", ");

    // Exactly the folder's plugins, whatever else the machine has installed.
    auto names = namesOf (list());
    names.sort (false);
    // Sorted by character code, the name that starts beyond ASCII comes after both names that
    // start with 'T'.
    EXPECT_EQ (names.joinIntoString (", "),
               juce::String::fromUTF8 ("Tembrel Frees What Activate Allocates, Tembrel UTF-8 Labels, \xce\xbc-Law Compressor"));
}

TEST_F (ScanFixture, ARescanTestsOnlyTheBundlesThatChanged)
{
    // A copy of its own, so that its files can be touched.
    const juce::TemporaryFile folder;
    // A copy, so that the test can change a file's time without touching the built bundle.
    const auto bundle = folder.getFile().getChildFile ("tembrel-lifecycle.lv2");
    ASSERT_TRUE (getLifecycleLv2Bundle().copyDirectoryTo (bundle));
    const juce::FileSearchPath path (folder.getFile().getFullPathName());

    scanFolder (engine->getPluginManager(), path);
    // The lifecycle bundle holds the two plugins whose URIs are checked at the end.
    ASSERT_EQ (list().getNumTypes(), 2);

    // Without a scanner program every file tested is refused: none is, so none was tested.
    OutOfProcessPluginScanner::setScannerProgramForTesting (juce::File ("/nowhere/tembrel-plugin-scanner"));
    // With no program, any file the scanner actually tested would be blacklisted. An empty
    // blacklist therefore shows that scanNextFile skipped both known plugins.
    scanFolder (engine->getPluginManager(), path);
    EXPECT_TRUE (list().getBlacklistedFiles().isEmpty()) << list().getBlacklistedFiles().joinIntoString (", ");
    EXPECT_EQ (list().getNumTypes(), 2);

    // A bundle whose file changed is tested again (and refused here, for want of a program).
    bundle.getChildFile ("lifecycle.ttl").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
    scanFolder (engine->getPluginManager(), path);
    // An empty File puts back the real scanner program for the tests that follow.
    OutOfProcessPluginScanner::setScannerProgramForTesting ({});

    EXPECT_TRUE (list().getBlacklistedFiles().contains (freesWhatActivateAllocatesUri));
    EXPECT_TRUE (list().getBlacklistedFiles().contains (utf8LabelsUri));
}

TEST_F (ScanFixture, AFileThatFailsToLoadIsRefusedSoNoScanTriesItAgain)
{
    // A VST3 "bundle" that is a text file.
    const juce::TemporaryFile broken ("Broken.vst3");
    ASSERT_TRUE (broken.getFile().replaceWithText ("not a plugin"));
    const auto path = broken.getFile().getFullPathName();

    EXPECT_TRUE (scanPlugin (engine->getPluginManager(), "VST3", path).isEmpty());
    EXPECT_TRUE (list().getBlacklistedFiles().contains (path));
    EXPECT_EQ (list().getNumTypes(), 0);
}

//==============================================================================
TEST_F (ScanFixture, CrashedScannerRunsLeaveNothingInTheTemporaryFolder)
{
    // This process's scratch folders only: tests in other processes scan meanwhile.
    const auto ownFolders = [] (const juce::String& wildcard)
    {
        // Counts folders matching the wildcard under this process's scratch roots, at any depth.
        int found = 0;

        // Roots are named after the process id with a dash and more after it, so "<pid>-*" selects
        // this process's roots only.
        for (auto& mine : ScratchFolder::getRoot().findChildFiles (juce::File::findDirectories, false, juce::String ((int) ::getpid()) + "-*"))
            found += mine.findChildFiles (juce::File::findDirectories, true, wildcard).size();

        return found;
    };

    // The child scanning this plugin dies, so removing its "scan-*" folder is left to the parent
    // process.
    scanPlugin (engine->getPluginManager(), "LV2", crashOnLoadUri);
    ASSERT_TRUE (list().getBlacklistedFiles().contains (crashOnLoadUri));

    // The child's folder, with what JUCE's LV2 hosting wrote there (LV2's own definitions), is gone.
    EXPECT_EQ (ownFolders ("scan-*"), 0);

    // The engine's own copy of LV2's definitions lives in its scratch folder while it runs.
    EXPECT_GE (ownFolders ("core.lv2"), 1);
}

TEST (ScratchFolders, ThoseOfProcessesThatDiedGoWhenAnEngineStarts)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Named after a process id taken not to be running. The folder named after this process's own
    // id must survive the sweep.
    const auto dead = ScratchFolder::getRoot().getChildFile ("2147483646-1");
    const auto alive = ScratchFolder::getRoot().getChildFile (juce::String ((int) ::getpid()) + "-999");
    // The nested path means the sweep has to delete recursively.
    ASSERT_TRUE (dead.getChildFile ("temp_1234/core.lv2").createDirectory());
    ASSERT_TRUE (alive.createDirectory());

    {
        // Constructing the engine does the sweep. The braces destroy the engine before the last
        // line runs.
        Engine engine ("HostingTests");
        EXPECT_FALSE (dead.exists());
        EXPECT_TRUE (alive.exists());
    }

    // The engine leaves a live process's folder alone, so the test removes it itself.
    alive.deleteRecursively();
}

TEST_F (ScanFixture, AMissingScannerProgramRefusesInsteadOfScanningHere)
{
    // With its program missing, the scanner refuses the plugin rather than loading it in this
    // process.
    OutOfProcessPluginScanner::setScannerProgramForTesting (juce::File ("/nowhere/tembrel-plugin-scanner"));
    auto found = scanPlugin (engine->getPluginManager(), "LV2", egAmpUri);
    OutOfProcessPluginScanner::setScannerProgramForTesting ({});

    EXPECT_TRUE (found.isEmpty());
    EXPECT_TRUE (list().getBlacklistedFiles().contains (egAmpUri));
}

TEST_F (ScanFixture, APluginTheScanRefusedIsNeverLoadedIntoTheEngine)
{
    scanPlugin (engine->getPluginManager(), "LV2", crashOnLoadUri);
    ASSERT_TRUE (list().getBlacklistedFiles().contains (crashOnLoadUri));

    // Built by hand rather than taken from a scan, so that only the blacklist can keep the plugin
    // from loading.
    juce::PluginDescription crashing;
    crashing.name = "Tembrel Crash On Load";
    crashing.pluginFormatName = "LV2";
    crashing.fileOrIdentifier = crashOnLoadUri;

    // Loading it here would abort this process.
    LogCapture log;
    auto plugin = edit->getPluginCache().createNewPlugin (ExternalPlugin::xmlTypeName, crashing);
    ASSERT_NE (plugin, nullptr);
    EXPECT_FALSE (dynamic_cast<ExternalPlugin&> (*plugin).isLoaded());
    // Exactly one such message is logged, naming the plugin by the description's name.
    EXPECT_EQ (log.startingWith ("The plugin \"Tembrel Crash On Load\" could not be loaded: it crashed").size(), 1);
}

//==============================================================================
TEST (KnownPluginStorage, TheListAndItsRefusalsSurviveARestart)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Both engines use this folder as their property storage.
    const juce::TemporaryFile folder;

    {
        Engine engine ("HostingTests");
        engine.getPropertyStorage().setStorageFolder (folder.getFile());
        // Restored after the folder is set, so the list is read from, and belongs to, this empty
        // folder before anything is scanned.
        engine.getPluginManager().restoreKnownPluginList();
        ASSERT_EQ (scanPlugin (engine.getPluginManager(), "LV2", egAmpUri).size(), 1);
        scanPlugin (engine.getPluginManager(), "LV2", crashOnLoadUri);

        // The list tells of its changes asynchronously, on the message thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    Engine restarted ("HostingTests");
    restarted.getPropertyStorage().setStorageFolder (folder.getFile());
    auto& list = restarted.getPluginManager().knownPluginList;
    // A new engine starts with an empty list until restoreKnownPluginList reads it back.
    EXPECT_EQ (list.getNumTypes(), 0);

    restarted.getPluginManager().restoreKnownPluginList();
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].name, "Simple Amplifier");
    // The blacklist is restored along with the types.
    EXPECT_TRUE (list.getBlacklistedFiles().contains (crashOnLoadUri));
}

} // namespace daw::test
