/*
 * Tests for external plugins hosted on track 0 of the HostingEdit fixture. They check that
 * amplifiers in LV2 and VST3 change the level by their gain text, and that an LV2 instrument plays
 * at the note's pitch. They also check that state and parameters survive a save and reload, and
 * that a change made on the instance reaches the automatable parameter. A plugin that cannot be
 * loaded, or whose file has gone, stays in the edit as an unloaded entry with one warning and
 * passes audio through. Levels are compared against a render with the plugin disabled.
 */
#include "HostingTestSupport.h"

#include "support/LogCapture.h"

namespace daw::test
{

//==============================================================================
/** An amplifier plugin after the synth changes the level by what its gain parameter says. */
struct GainCase
{
    const char* formatName;
    // Called when the test runs, so paths such as the VST3 bundle's are built then.
    juce::String (*fileOrIdentifier)();
    const char* parameterName;
    // Text handed to the hosted parameter's getValueForText, in the plugin's own units.
    const char* gainText;
    // Expected change of level in decibels, checked within 0.1 dB.
    double expectedDb;
};

class ExternalGain : public HostingEdit,
                     public ::testing::WithParamInterface<GainCase>
{
};

TEST_P (ExternalGain, ChangesTheLevelAsItsParameterSays)
{
    const auto& c = GetParam();
    auto* amp = insertExternal (c.formatName, c.fileOrIdentifier());
    ASSERT_NE (amp, nullptr);
    ASSERT_TRUE (amp->isLoaded()) << amp->getLoadError();
    // LV2 and VST3 plugins alike are expected to report the type "vst".
    EXPECT_EQ (amp->getPluginType(), "vst");

    amp->setEnabled (false);
    const double bare = renderedLevel();
    // The disabled render must carry sound, or the ratio below would mean nothing.
    ASSERT_GT (bare, 0.05);

    amp->setEnabled (true);
    setParameterFromText (*amp, c.parameterName, c.gainText);
    // The 0.2–0.9 s window is the one renderedLevel uses, so both levels are measured alike.
    const double through = rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.2, 0.9);

    // The level ratio is turned into decibels; for example, a ratio of 0.501 gives about -6.0 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (through / bare), c.expectedDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P (Plugins, ExternalGain, ::testing::Values (
    GainCase { "LV2", [] { return juce::String (egAmpUri); }, "Gain", "-6", -6.0 },
    GainCase { "LV2", [] { return juce::String (egAmpUri); }, "Gain", "3", 3.0 },
    GainCase { "VST3", [] { return getTestGainVst3().getFullPathName(); }, "Gain", "-12", -12.0 },
    GainCase { "VST3", [] { return getTestGainVst3().getFullPathName(); }, "Gain", "0", 0.0 }));

//==============================================================================
TEST_F (HostingEdit, InstrumentPlaysTheNoteAtItsPitch)
{
    // The fixture's synth is disabled so the only sound comes from the hosted instrument.
    synth->setEnabled (false);
    auto* jx10 = insertExternal ("LV2", jx10Uri);
    ASSERT_NE (jx10, nullptr);
    ASSERT_TRUE (jx10->isLoaded()) << jx10->getLoadError();
    EXPECT_TRUE (jx10->isSynth());
    EXPECT_TRUE (jx10->takesMidiInput());

    // One oscillator, no vibrato, no glide: a plain tone at the note's pitch.
    setParameterFromText (*jx10, "OSC Mix", "0");
    setParameterFromText (*jx10, "Vibrato", "0.5");
    setParameterFromText (*jx10, "Glide", "0");

    // MIDI note 57 should sound at 220 Hz and note 69 at 440 Hz.
    for (auto [note, hz] : { std::pair { 57, 220.0 }, std::pair { 69, 440.0 } })
    {
        for (auto* c : track (0).getClips())   // a fresh clip per note
            c->removeFromParentTrack();

        auto out = renderNote (note);
        ASSERT_GT (rmsBetween (out, 0.3, 0.8), 0.01) << "note " << note << " is silent";
        const double pitch = autocorrelationPitch (out, 0.3, 0.8);
        // The error is measured in cents and must stay within 20; for example, 445 Hz against 440
        // Hz is about 19.6 cents.
        EXPECT_NEAR (1200.0 * std::log2 (pitch / hz), 0.0, 20.0) << "note " << note << " sounds at " << pitch << " Hz";
    }
}

//==============================================================================
TEST_F (HostingEdit, StateAndParametersSurviveSavingAndReloading)
{
    auto* gain = insertExternal ("VST3", getTestGainVst3().getFullPathName());
    ASSERT_NE (gain, nullptr);
    setParameterFromText (*gain, "Gain", "-12");
    const double before = renderedLevel();

    // The reloaded edit is built before the old one is reset, then replaces it.
    auto reloaded = saveAndReload();
    edit.reset();
    edit = std::move (reloaded);

    // insertExternal puts the plugin at index 1 of track 0's list, so that is where the reloaded
    // copy is looked for.
    auto* again = dynamic_cast<ExternalPlugin*> (track (0).pluginList[1]);
    ASSERT_NE (again, nullptr);
    ASSERT_TRUE (again->isLoaded()) << again->getLoadError();
    EXPECT_EQ (again->getName(), "Tembrel Test Gain");
    // The normalised value must match what "-12" maps to on the reloaded instance.
    EXPECT_NEAR (findParameter (*again, "Gain")->getCurrentValue(),
                 again->getAudioPluginInstance()->getParameters()[0]->getValueForText ("-12"), 1.0e-4);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.2, 0.9) / before), 0.0, 0.05);
}

TEST_F (HostingEdit, ParameterChangesFromTheInstanceReachTheAutomatableParameter)
{
    auto* amp = insertExternal ("LV2", egAmpUri);
    ASSERT_NE (amp, nullptr);
    auto* hosted = amp->getAudioPluginInstance()->getParameters()[0];
    hosted->setValueNotifyingHost (hosted->getValueForText ("-20"));
    EXPECT_NEAR (findParameter (*amp, "Gain")->getCurrentValue(), hosted->getValueForText ("-20"), 1.0e-4);
    // A change made on the instance must also mark the plugin as changed since its last flush.
    EXPECT_TRUE (amp->hasChangedSinceFlush);
}

//==============================================================================
TEST_F (HostingEdit, APluginThatCannotBeLoadedWarnsAndPassesItsInputThrough)
{
    const double bare = renderedLevel();

    juce::PluginDescription gone;
    gone.name = "Gone Gain";
    gone.pluginFormatName = "VST3";
    gone.fileOrIdentifier = "/nowhere/Gone Gain.vst3";

    LogCapture log;
    auto* missing = insertExternal (gone);
    ASSERT_NE (missing, nullptr);
    EXPECT_FALSE (missing->isLoaded());
    EXPECT_EQ (log.startingWith ("The plugin \"Gone Gain\" could not be loaded").size(), 1) << log.getLines().joinIntoString ("\n");
    EXPECT_EQ (missing->getAudioPluginInstance(), nullptr);

    // Within 1e-6 of the bare level, the unloaded plugin's slot leaves the audio untouched.
    EXPECT_NEAR (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.2, 0.9), bare, 1.0e-6);

    // What the edit holds of it is kept for when the plugin is back.
    missing->state.setProperty ("state", "AAAA", nullptr);
    auto reloaded = saveAndReload();
    auto again = reloaded->getPluginCache().getPluginFor (missing->itemID());
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->state["state"].toString(), "AAAA");
    juce::PluginDescription kept;
    // The description is read back from the saved state, so the plugin can be found again once its
    // file returns.
    EXPECT_TRUE (ExternalPlugin::readDescription (again->state, kept));
    EXPECT_EQ (kept.fileOrIdentifier, gone.fileOrIdentifier);
}

TEST_F (HostingEdit, APluginWhoseFileDisappearedLoadsAsAWarning)
{
    const juce::TemporaryFile folder;
    const auto copy = folder.getFile().getChildFile (getTestGainVst3().getFileName());
    ASSERT_TRUE (getTestGainVst3().copyDirectoryTo (copy));
    auto* gain = insertExternal ("VST3", copy.getFullPathName());
    ASSERT_NE (gain, nullptr);
    ASSERT_TRUE (gain->isLoaded());

    // The state is copied before the edit is destroyed and the bundle deleted, so the new edit
    // opens a plugin whose file is gone.
    const auto saved = edit->state.createCopy();
    edit.reset();
    copy.deleteRecursively();

    LogCapture log;
    const auto id = ProjectItemID::createNewID (0);
    edit = std::make_unique<Edit> (Edit::Options { *engine, saved, id, Edit::forEditing, nullptr, 30 });
    auto* again = dynamic_cast<ExternalPlugin*> (track (0).pluginList[1]);
    ASSERT_NE (again, nullptr);
    EXPECT_FALSE (again->isLoaded());
    // The missing file must give exactly one warning, named after the plugin's saved name.
    EXPECT_EQ (log.startingWith ("The plugin \"Tembrel Test Gain\" could not be loaded").size(), 1);
}

TEST_F (HostingEdit, ReportsThePluginsLatency)
{
    auto* amp = insertExternal ("LV2", egAmpUri);
    ASSERT_NE (amp, nullptr);
    // The latency must come from the hosted instance; the amplifier reports 0 samples.
    EXPECT_EQ (amp->getLatencySamples(), amp->getAudioPluginInstance()->getLatencySamples());
    EXPECT_EQ (amp->getLatencySamples(), 0);
}

} // namespace daw::test
