#include "HostingTestSupport.h"

#include "daw/model/EditUtilities.h"

namespace daw::test
{

namespace
{
    Track* findMasterTrack (Edit& edit)
    {
        for (auto* t : getAllTracks (edit))
            if (t->isMasterTrack())
                return t;

        return nullptr;
    }
}

/** A real amplifier on the master track: it plays on the edit's output after every track, is kept
    in the edit's "MASTERPLUGINS" and comes back with it, and once taken away leaves the sound as
    it was. */
TEST_F (HostingEdit, ARealAmpOnTheMasterScalesTheOutputUntilItIsRemoved)
{
    addNoteClip (track (0), 0.0, 1.0, 69, 1);
    const double bare = rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.2, 0.9);
    ASSERT_GT (bare, 0.05);

    auto* master = findMasterTrack (*edit);
    ASSERT_NE (master, nullptr);
    auto* masterPlugins = master->getPluginList();
    ASSERT_EQ (masterPlugins, &edit->getMasterPluginList());

    const auto found = scanPlugin (engine->getPluginManager(), "LV2", egAmpUri);
    ASSERT_EQ (found.size(), 1);
    auto plugin = edit->getPluginCache().createNewPlugin (ExternalPlugin::xmlTypeName, found.getReference (0));
    auto* amp = dynamic_cast<ExternalPlugin*> (plugin.get());
    ASSERT_NE (amp, nullptr);
    ASSERT_TRUE (amp->isLoaded()) << amp->getLoadError();
    masterPlugins->insertPlugin (plugin, 0, nullptr);
    setParameterFromText (*amp, "Gain", "-6");

    EXPECT_TRUE (amp->state.getParent().hasType ("MASTERPLUGINS"));
    EXPECT_FALSE (track (0).pluginList.contains (amp));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.2, 0.9) / bare), -6.0, 0.1);

    // Saved with the edit and loaded again, it plays again.
    {
        auto reloaded = saveAndReload();
        ASSERT_EQ (reloaded->getMasterPluginList().size(), 1);
        auto* again = dynamic_cast<ExternalPlugin*> (reloaded->getMasterPluginList()[0]);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->getName(), amp->getName());
        EXPECT_EQ (findMasterTrack (*reloaded)->getPluginList()->size(), 1);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rmsBetween (renderEdit (*reloaded, 0.0, 1.0), 0.2, 0.9) / bare), -6.0, 0.1);
    }

    amp->deleteFromParent();
    EXPECT_EQ (masterPlugins->size(), 0);
    EXPECT_FALSE (edit->state.getChildWithName ("MASTERPLUGINS").getChildWithName ("PLUGIN").isValid());
    EXPECT_NEAR (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.2, 0.9), bare, bare * 0.001);
}

} // namespace daw::test
