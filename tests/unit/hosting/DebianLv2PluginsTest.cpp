#include "HostingTestSupport.h"

#include "daw/engine/OutOfProcessPluginScanner.h"

#include <thread>

namespace daw::test
{

namespace
{
    constexpr int scanTimeoutMs = 20000;

    juce::String swh (const char* name)     { return juce::String ("http://plugin.org.uk/swh-plugins/") + name; }
    juce::String utf8 (const char* text)    { return juce::String::fromUTF8 (text); }

    /** The sine synth's edit, with the scanner and the Debian plugins' folder searched. */
    struct DebianPlugins : public HostingEdit
    {
        DebianPlugins()
        {
            list().setCustomScanner (std::make_unique<OutOfProcessPluginScanner> (scanTimeoutMs));
            searchLv2Folder (engine->getPluginManager(), getDebianTestLv2Folder());
        }

        juce::KnownPluginList& list()   { return engine->getPluginManager().knownPluginList; }

        juce::PluginDescription scanOne (const juce::String& uri)
        {
            auto found = scanPlugin (engine->getPluginManager(), "LV2", uri);
            EXPECT_EQ (found.size(), 1) << uri;
            EXPECT_FALSE (list().getBlacklistedFiles().contains (uri)) << uri;
            return found.isEmpty() ? juce::PluginDescription() : found.getReference (0);
        }
    };

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }
}

//==============================================================================
/** Plugins that free in their clean-up what only their activation allocates: they scan, and they
    process the tone after the synth. */
class PluginsFreeingWhatActivationAllocates : public DebianPlugins,
                                              public ::testing::WithParamInterface<const char*>
{
};

TEST_P (PluginsFreeingWhatActivationAllocates, ScanAndProcess)
{
    ASSERT_TRUE (getDebianTestLv2Folder().isDirectory()) << "script/setup unpacks the test plugins";
    const auto description = scanOne (swh (GetParam()));
    ASSERT_EQ (description.fileOrIdentifier, swh (GetParam()));

    auto* plugin = insertExternal (description);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->isLoaded()) << plugin->getLoadError();

    // What comes out depends on each one's default settings (a filter's cut-off, a delay time):
    // it is sound, finite and no louder than the tone, whatever they are.
    plugin->setEnabled (false);
    const double bare = renderedLevel();
    ASSERT_GT (bare, 0.05);
    plugin->setEnabled (true);

    const auto rendered = renderEdit (*edit, 0.0, 1.0);
    EXPECT_TRUE (allFinite (rendered));
    EXPECT_LE (rmsBetween (rendered, 0.0, 1.0), 2.0 * bare);
}

INSTANTIATE_TEST_SUITE_P (Swh, PluginsFreeingWhatActivationAllocates, ::testing::Values (
    "allpass_c", "allpass_l", "allpass_n", "bandpass_a_iir", "bandpass_iir", "butthigh_iir", "buttlow_iir",
    "bwxover_iir", "comb_c", "comb_l", "comb_n", "delay_c", "delay_l", "delay_n", "highpass_iir",
    "lowpass_iir", "revdelay"));

TEST_F (HostingEdit, AnLv2InstanceIsActivatedBeforeItIsFreedWhereverItGoes)
{
    // The plugin crashes in its clean-up unless it was activated: the scan (which prepares it in
    // the child), the first prepare (which replaces the instance made with the plugin), and an
    // instance removed before it was ever prepared all free instances here.
    searchLv2Folder (engine->getPluginManager(), getLifecycleLv2Bundle().getParentDirectory());
    auto* passing = insertExternal ("LV2", freesWhatActivateAllocatesUri);
    ASSERT_NE (passing, nullptr);
    ASSERT_TRUE (passing->isLoaded()) << passing->getLoadError();

    passing->setEnabled (false);
    const double bare = renderedLevel();
    passing->setEnabled (true);
    EXPECT_NEAR (renderedLevel(), bare, bare * 0.01);

    auto description = passing->getDescription();
    {
        auto neverPrepared = edit->getPluginCache().createNewPlugin (ExternalPlugin::xmlTypeName, description);
        ASSERT_TRUE (dynamic_cast<ExternalPlugin&> (*neverPrepared).isLoaded());
    }

    track (0).pluginList.removePlugin (passing);
}

//==============================================================================
/** The plugin list dialog searches folders on a thread of its own; JUCE's world, which describes,
    checks and makes the plugins here, takes the folder in on the message thread when it is next
    used, whichever use comes first. */
class AfterASearchOnAnotherThread : public HostingEdit,
                                    public ::testing::WithParamInterface<const char*>
{
};

TEST_P (AfterASearchOnAnotherThread, ThePluginIsDescribedCheckedAndMadeOnTheMessageThread)
{
    auto* lv2 = findFormat (engine->getPluginManager(), "LV2");
    ASSERT_NE (lv2, nullptr);
    juce::StringArray found;
    std::thread searching ([&] { found = lv2->searchPathsForPlugins (juce::FileSearchPath (getDebianTestLv2Folder().getFullPathName()), true); });
    searching.join();
    ASSERT_TRUE (found.contains (swh ("ulaw"))) << "script/setup unpacks the test plugins";

    juce::PluginDescription ulaw;
    ulaw.pluginFormatName = "LV2";
    ulaw.fileOrIdentifier = swh ("ulaw");
    ulaw.name = "ulaw";

    const auto make = [&]
    {
        auto* plugin = insertExternal (ulaw);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->isLoaded()) << plugin->getLoadError();
        plugin->setEnabled (false);
        const double bare = renderedLevel();
        plugin->setEnabled (true);
        EXPECT_GT (renderedLevel(), 0.1 * bare);
    };

    const auto describe = [&]
    {
        juce::OwnedArray<juce::PluginDescription> described;
        lv2->findAllTypesForFile (described, swh ("ulaw"));
        ASSERT_EQ (described.size(), 1);
        EXPECT_EQ (described[0]->category, "Dynamics");
    };

    const auto checkExistence = [&] { EXPECT_TRUE (lv2->doesPluginStillExist (ulaw)); };

    const juce::String firstUse (GetParam());

    if (firstUse == "make")
    {
        make(); describe(); checkExistence();
    }
    else if (firstUse == "describe")
    {
        describe(); make(); checkExistence();
    }
    else
    {
        checkExistence(); describe(); make();
    }
}

INSTANTIATE_TEST_SUITE_P (Debian, AfterASearchOnAnotherThread, ::testing::Values ("make", "describe", "checkExistence"));

//==============================================================================
struct DescriptionCase
{
    juce::String (*uri)();
    const char* name;            // UTF-8
    const char* manufacturer;    // UTF-8
    const char* category;
    bool isInstrument;
};

class Lv2Descriptions : public DebianPlugins,
                        public ::testing::WithParamInterface<DescriptionCase>
{
};

TEST_P (Lv2Descriptions, ReadTheirTextsAsUtf8AndTheirCategoryFromTheirClass)
{
    const auto& c = GetParam();
    const auto d = scanOne (c.uri());

    EXPECT_EQ (d.name, utf8 (c.name));
    EXPECT_EQ (d.manufacturerName, utf8 (c.manufacturer));
    EXPECT_EQ (d.category, c.category);
    EXPECT_EQ (d.isInstrument, c.isInstrument);

    // An instrument is hosted as one.
    auto* plugin = insertExternal (d);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->isSynth(), c.isInstrument);
}

INSTANTIATE_TEST_SUITE_P (Debian, Lv2Descriptions, ::testing::Values (
    DescriptionCase { [] { return swh ("ulaw"); }, "\xce\xbc-Law Compressor", "Steve Harris", "Dynamics", false },
    DescriptionCase { [] { return juce::String ("http://eq10q.sourceforge.net/eq/eq10qm"); }, "EQ10Q Mono", "Pere R\xc3\xa0" "fols Soler", "Equaliser", false },
    DescriptionCase { [] { return swh ("delay_n"); }, "Simple delay line, noninterpolating", "Steve Harris", "Delay", false },
    DescriptionCase { [] { return juce::String ("http://gareus.org/oss/lv2/avldrums#BlackPearl"); }, "Black Pearl Drumkit", "Robin Gareus", "Instrument", true }));

TEST_F (DebianPlugins, APluginThatCannotBeLoadedIsRefused)
{
    // Debian's so-synth needs a symbol today's C library no longer has.
    const juce::String uri ("urn:50m30n3:plugins:SO-404");
    EXPECT_TRUE (scanPlugin (engine->getPluginManager(), "LV2", uri).isEmpty());
    EXPECT_TRUE (list().getBlacklistedFiles().contains (uri));
}

TEST_F (DebianPlugins, NamesInUtf8ReadBackExactlyAfterARestart)
{
    const juce::TemporaryFile folder;
    engine->getPropertyStorage().setStorageFolder (folder.getFile());
    engine->getPluginManager().restoreKnownPluginList();

    scanOne (swh ("ulaw"));
    scanOne ("http://eq10q.sourceforge.net/eq/eq10qm");

    // The list is saved a while after it changes, on a thread of its own.
    const auto savedPlugins = [&]
    {
        auto saved = engine->getPropertyStorage().getXmlPropertyItem (PluginManager::knownPluginListKey);
        return saved != nullptr ? saved->getNumChildElements() : 0;
    };

    for (auto deadline = juce::Time::getMillisecondCounter() + 10000;
         savedPlugins() < engine->getPluginManager().knownPluginList.getNumTypes() && juce::Time::getMillisecondCounter() < deadline;)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    Engine restarted ("HostingTests");
    restarted.getPropertyStorage().setStorageFolder (folder.getFile());
    restarted.getPluginManager().restoreKnownPluginList();
    auto& list = restarted.getPluginManager().knownPluginList;

    juce::StringArray names, manufacturers;

    for (auto& t : list.getTypes())
    {
        names.add (t.name);
        manufacturers.add (t.manufacturerName);
    }

    EXPECT_TRUE (names.contains (utf8 ("\xce\xbc-Law Compressor"))) << names.joinIntoString (", ");
    EXPECT_TRUE (manufacturers.contains (utf8 ("Pere R\xc3\xa0" "fols Soler"))) << manufacturers.joinIntoString (", ");
}

} // namespace daw::test
