/*
 * Plays built-in plugins inside real edits and checks what they do to the rendered sound, then
 * saves and reloads every built-in type. Levels and pitches are measured with the AudioMeasure
 * helpers on a render of the first second. AuxEdit wires a send, a silencing gain and two returns,
 * so any level at the output can only have come through a bus. SaveAndReload runs once per
 * ReloadCase: it moves every automatable parameter off its default and applies the case's own
 * change. It then compares the reloaded plugin's type, enabled flag, ID, values and the case's
 * check.
 */
#include "SynthEditFixture.h"
#include "AudioMeasure.h"

#include "daw/plugins/AuxBusNames.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"
#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/DelayPlugin.h"
#include "daw/plugins/FourOscPlugin.h"
#include "daw/plugins/InsertPlugin.h"
#include "daw/plugins/LowPassPlugin.h"
#include "daw/plugins/MidiModifierPlugin.h"
#include "daw/plugins/MidiPatchBayPlugin.h"
#include "daw/plugins/PatchBayPlugin.h"
#include "daw/plugins/SamplerPlugin.h"
#include "daw/plugins/TextPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

namespace daw::test
{

namespace
{
    // This is a sine peaking at 0.25, whose RMS is about 0.177.
    constexpr double sineRms = 0.25 / juce::MathConstants<double>::sqrt2;   // the sine synth's level
}

//==============================================================================
/** Track 0 plays 440 Hz into a send of bus 2 and is itself silenced after the send; track 1,
    above it in the edit, returns bus 2, so the return must still hear the send of the same block;
    track 2 returns bus 5. */
struct AuxEdit : public SynthEdit
{
    AuxEdit()
    {
        // 0 dB at the master keeps the measured level equal to what the returns produce.
        edit->getMasterVolumePlugin()->setVolumeDb (0.0f);
        // With no destination track, tracks 1 and 2 go to the default output, so their returns are
        // heard directly.
        track (1).getOutput().setOutputToTrack (nullptr);
        track (2).getOutput().setOutputToTrack (nullptr);
        // Note 69 is A at 440 Hz.
        addNoteClip (track (0), 0.0, 1.0, 69, 1);

        send = dynamic_cast<AuxSendPlugin*> (addPlugin (track (0), AuxSendPlugin::xmlTypeName).get());
        track (0).pluginList.insertPlugin (send, 1, nullptr);     // after the synth
        auto silence = addPlugin (track (0), GainPlugin::xmlTypeName);
        // The gain at index 2 sits after the send at index 1, so track 0's own output is zero
        // while the send still takes the synth's sound.
        track (0).pluginList.insertPlugin (silence, 2, nullptr);
        silence->state.setProperty ("gain", 0.0, nullptr);
        send->setBusNumber (2);
        send->setGainDb (-6.0f);

        ret = dynamic_cast<AuxReturnPlugin*> (addPlugin (track (1), AuxReturnPlugin::xmlTypeName).get());
        ret->setBusNumber (2);
        elsewhere = dynamic_cast<AuxReturnPlugin*> (addPlugin (track (2), AuxReturnPlugin::xmlTypeName).get());
        elsewhere->setBusNumber (5);
    }

    double renderedLevel()
    {
        auto out = renderEdit (*edit, 0.0, 1.0);
        return rmsBetween (out, 0.1, 0.9);
    }

    AuxSendPlugin* send = nullptr;
    AuxReturnPlugin* ret = nullptr;
    AuxReturnPlugin* elsewhere = nullptr;
};

TEST_F (AuxEdit, SendAtMinus6dBReachesItsReturnAtMinus6dB)
{
    auto out = renderEdit (*edit, 0.0, 1.0);
    const double level = rmsBetween (out, 0.1, 0.9);
    // A -6 dB send should reach the output about 6 dB below the synth's own sine level, still at
    // 440 Hz.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (level / sineRms), -6.0, 0.05);
    EXPECT_NEAR (frequencyBetween (out, 0.1, 0.9), 440.0, 0.5);

    // Only bus 2 carried it: with the send moved to bus 5, the other return hears it instead.
    send->setBusNumber (5);
    // No send uses bus 7, so any sound now has to come through the bus 5 return on track 2.
    ret->setBusNumber (7);
    EXPECT_NEAR (renderedLevel(), level, level * 0.01);

    // No return listens on bus 6, so the output must be silent.
    send->setBusNumber (6);
    EXPECT_LT (renderedLevel(), 1.0e-6);
}

TEST_F (AuxEdit, MutedSenderIsSilentOnItsBusAndSoloedSenderKeepsItsReturn)
{
    const double level = renderedLevel();
    // Guards the later silence checks, which would pass trivially if there were no real level to
    // begin with.
    ASSERT_GT (level, 0.05);

    track (0).setMute (true);
    EXPECT_LT (renderedLevel(), 1.0e-6);

    track (0).setMute (false);
    track (0).setSolo (true);
    // Soloing only the sender must not silence the return track it feeds.
    EXPECT_NEAR (renderedLevel(), level, level * 0.01);

    // Soloing another track silences the sender, and with it the return.
    track (0).setSolo (false);
    track (2).setSolo (true);
    EXPECT_LT (renderedLevel(), 1.0e-6);
}

TEST_F (EditFixture, AuxBusesHaveNamesInTheEdit)
{
    // Bus index 0 is shown as "Bus 1" until it is renamed.
    EXPECT_EQ (getAuxBusName (edit.get(), 0), "Bus 1");
    setAuxBusName (*edit, 0, "Drums");
    EXPECT_EQ (getAuxBusName (edit.get(), 0), "Drums");

    edit->ensureNumberOfAudioTracks (1);
    auto send = edit->getPluginCache().createNewPlugin (AuxSendPlugin::xmlTypeName, {});
    // A new send is named after its bus, here the renamed bus 0.
    EXPECT_EQ (send->getName(), "Send: Drums");
}

TEST_F (SynthEdit, DelayFollowsTheEditTempo)
{
    // At 90 bpm one beat lasts 2/3 s.
    edit->tempoSequence.getTempo (0)->setBpm (90.0);
    // The note is only 0.05 s long, so the dry sound is gone well before the echo.
    addNoteClip (track (0), 0.0, 0.05, 69, 1);

    auto delay = dynamic_cast<DelayPlugin*> (addPlugin (track (0), DelayPlugin::xmlTypeName).get());
    track (0).pluginList.insertPlugin (delay, 1, nullptr);
    delay->lengthBeats->setParameter (1.0f, juce::sendNotification);     // 2/3 s at 90 bpm
    delay->feedbackDb->setParameter (DelayPlugin::feedbackOffDb, juce::sendNotification);
    delay->mix->setParameter (0.5f, juce::sendNotification);

    auto out = renderEdit (*edit, 0.0, 1.0);
    // With feedback off there is a single echo, which arrives at about 0.667 s. Between the end of
    // the note and then, only silence is expected.
    EXPECT_GT (rmsBetween (out, 0.67, 0.71), 0.02);
    EXPECT_LT (rmsBetween (out, 0.1, 0.66), 1.0e-6);
}

TEST_F (SynthEdit, MidiModifierTransposesWhatTheSynthPlays)
{
    addNoteClip (track (1), 0.0, 1.0, 69, 1);
    auto modifier = dynamic_cast<MidiModifierPlugin*> (addPlugin (track (1), MidiModifierPlugin::xmlTypeName).get());
    // 12 semitones up turns note 69 at 440 Hz into 880 Hz.
    modifier->semitonesUp->setParameter (12.0f, juce::sendNotification);

    auto out = renderEdit (*edit, 0.0, 1.0);
    EXPECT_NEAR (frequencyBetween (out, 0.1, 0.9), 880.0, 0.5);
}

//==============================================================================
namespace
{
    // Describes one built-in type to save and reload, with optional extra settings and checks on
    // the reloaded copy.
    struct ReloadCase
    {
        const char* type;
        std::function<void (Plugin&)> change;     // beyond moving every parameter
        std::function<void (Plugin&)> check;
    };

    // Lets gtest print a case as its type name.
    void PrintTo (const ReloadCase& c, std::ostream* os)   { *os << c.type; }

    // Returns a value 30% into the parameter's range, or 60% when 30% is the default, so a lost
    // value cannot pass by matching the default. For example, a range of 0 to 10 with default 3
    // gives 6.
    float movedValue (const AutomatableParameter& p)
    {
        const auto range = p.getValueRange();
        auto v = range.getStart() + 0.3f * range.getLength();
        return v == p.getDefaultValue() ? range.getStart() + 0.6f * range.getLength() : v;
    }

    const juce::File realSound ("/usr/share/sounds/alsa/Front_Center.wav");
}

class SaveAndReload : public EditFixture, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P (SaveAndReload, KeepsEveryTypeWithItsSettings)
{
    const auto c = GetParam();
    edit->ensureNumberOfAudioTracks (2);
    // The plugin is created from its type string, and the test stops here if the type is unknown.
    auto plugin = edit->getPluginCache().createNewPlugin (c.type, {});
    ASSERT_NE (plugin, nullptr);
    track (1).pluginList.insertPlugin (plugin, 0, nullptr);

    auto* builtIn = dynamic_cast<BuiltInPlugin*> (plugin.get());
    ASSERT_NE (builtIn, nullptr);

    std::vector<std::pair<juce::String, float>> values;

    for (auto* p : builtIn->getAutomatableParameters())
    {
        p->setParameter (movedValue (*p), juce::sendNotification);
        // Stores the value the parameter actually holds after setting, which is what the reloaded
        // copy is compared with.
        values.push_back ({ p->paramID, p->getCurrentValue() });
    }

    if (c.change)
        c.change (*plugin);

    // The plugin is disabled too, so the reload must also carry the enabled flag.
    plugin->setEnabled (false);

    auto reloaded = saveAndReload (*engine, *edit);
    // Track 1 exists because two tracks were made above.
    auto& list = getAudioTracks (*reloaded)[1]->pluginList;
    ASSERT_GE (list.size(), 1);
    auto* again = dynamic_cast<BuiltInPlugin*> (list[0]);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getPluginType(), c.type);
    EXPECT_FALSE (again->isEnabled());
    // The reloaded plugin must keep its item ID rather than get a new one.
    EXPECT_EQ (again->itemID(), plugin->itemID());

    for (auto& [id, value] : values)
    {
        auto p = again->getAutomatableParameterByID (id);
        ASSERT_NE (p, nullptr) << id;
        // EXPECT_FLOAT_EQ allows a few units of float rounding after the round trip through text.
        EXPECT_FLOAT_EQ (p->getCurrentValue(), value) << id;
    }

    if (c.check)
        c.check (*again);
}

// Tests are named type0, type1 and so on, by position in this list.
INSTANTIATE_TEST_SUITE_P (EveryType, SaveAndReload, ::testing::Values (
    ReloadCase { "delay" },
    ReloadCase { "chorus" },
    ReloadCase { "phaser" },
    ReloadCase { "pitchShifter" },
    ReloadCase { "lowpass", [] (Plugin& p) { dynamic_cast<LowPassPlugin&> (p).setMode (true); },
                            [] (Plugin& p) { EXPECT_TRUE (dynamic_cast<LowPassPlugin&> (p).isHighPass()); } },
    ReloadCase { "midiModifier" },
    ReloadCase { "midipatchbay", [] (Plugin& p) { dynamic_cast<MidiPatchBayPlugin&> (p).setMapping (3, 11); },
                                 [] (Plugin& p) { EXPECT_EQ (dynamic_cast<MidiPatchBayPlugin&> (p).getMapping (3), 11); } },
    ReloadCase { "patchbay", [] (Plugin& p)
                 {
                     auto& bay = dynamic_cast<PatchBayPlugin&> (p);
                     // Clears the existing connections so the check can expect exactly one.
                     bay.clearConnections();
                     bay.makeConnection (1, 0, -3.0f);
                 },
                 [] (Plugin& p)
                 {
                     // The connection is stored as the plugin state's only child, with its
                     // channels and gain as properties.
                     ASSERT_EQ (p.state.getNumChildren(), 1);
                     EXPECT_EQ ((int) p.state.getChild (0)["srcChan"], 1);
                     EXPECT_EQ ((int) p.state.getChild (0)["dstChan"], 0);
                     EXPECT_FLOAT_EQ ((float) p.state.getChild (0)["gainDb"], -3.0f);
                 } },
    ReloadCase { "auxsend", [] (Plugin& p) { dynamic_cast<AuxSendPlugin&> (p).setBusNumber (4); },
                            [] (Plugin& p) { EXPECT_EQ (dynamic_cast<AuxSendPlugin&> (p).getBusNumber(), 4); } },
    ReloadCase { "auxreturn", [] (Plugin& p) { dynamic_cast<AuxReturnPlugin&> (p).setBusNumber (4); },
                              [] (Plugin& p) { EXPECT_EQ (dynamic_cast<AuxReturnPlugin&> (p).getBusNumber(), 4); } },
    ReloadCase { "insert", [] (Plugin& p) { dynamic_cast<InsertPlugin&> (p).setOutputDevice ("Output 3 + 4"); },
                           [] (Plugin& p) { EXPECT_EQ (dynamic_cast<InsertPlugin&> (p).getOutputDevice(), "Output 3 + 4"); } },
    ReloadCase { "freezePoint" },
    ReloadCase { "text", [] (Plugin& p) { dynamic_cast<TextPlugin&> (p).setBody ("Chorus: double the bass\n<loud> & \"proud\""); },
                         [] (Plugin& p) { EXPECT_EQ (dynamic_cast<TextPlugin&> (p).getBody(), "Chorus: double the bass\n<loud> & \"proud\""); } },
    ReloadCase { "sampler", [] (Plugin& p)
                 { ASSERT_TRUE (dynamic_cast<SamplerPlugin&> (p).addSound (realSound, "voice", 64, 50, 70, -3.0f, 0.5f).wasOk()); },
                 [] (Plugin& p)
                 {
                     auto& sampler = dynamic_cast<SamplerPlugin&> (p);
                     ASSERT_EQ (sampler.getNumSounds(), 1);
                     EXPECT_TRUE (sampler.getLoadErrors().isEmpty());
                     // The arguments given to addSound come back as SOUND properties: key note 64,
                     // notes 50 to 70, -3 dB gain and pan 0.5, with the file's full path as the
                     // source.
                     const auto sound = p.state.getChildWithName ("SOUND");
                     EXPECT_EQ (sound["source"].toString(), realSound.getFullPathName());
                     EXPECT_EQ ((int) sound["keyNote"], 64);
                     EXPECT_EQ ((int) sound["minNote"], 50);
                     EXPECT_EQ ((int) sound["maxNote"], 70);
                     EXPECT_FLOAT_EQ ((float) sound["gainDb"], -3.0f);
                     EXPECT_FLOAT_EQ ((float) sound["pan"], 0.5f);
                 } },
    ReloadCase { "4osc" }),
    [] (const auto& info) { return std::string ("type") + std::to_string (info.index); });

TEST_F (SynthEdit, ReloadedSamplerAndFourOscStillPlay)
{
    // Track 1's notes reach track 0, whose instrument is replaced by each type in turn.
    addNoteClip (track (0), 0.0, 1.0, 60, 1);
    // Removes the fixture's synth so the sampler, and later the four-oscillator synth, is the only
    // instrument on track 0.
    track (0).pluginList.removePlugin (synth);

    auto sampler = edit->getPluginCache().createNewPlugin (SamplerPlugin::xmlTypeName, {});
    track (0).pluginList.insertPlugin (sampler, 0, nullptr);
    // The sound's range, 0 to 127, includes the clip's note 60, which is also its key note.
    ASSERT_TRUE (dynamic_cast<SamplerPlugin&> (*sampler).addSound (realSound, "voice", 60, 0, 127).wasOk());

    // Each reload takes a fresh copy of edit, so the later changes to edit are reloaded
    // separately.
    auto reloaded = saveAndReload (*engine, *edit);
    auto out = renderEdit (*reloaded, 0.0, 1.0);
    EXPECT_GT (rmsBetween (out, 0.0, 1.0), 0.001);

    // Changes go to the original edit, and the next saveAndReload picks them up.
    track (0).pluginList.removePlugin (sampler.get());
    auto osc = edit->getPluginCache().createNewPlugin (FourOscPlugin::xmlTypeName, {});
    track (0).pluginList.insertPlugin (osc, 0, nullptr);
    dynamic_cast<FourOscPlugin&> (*osc).oscParams[0].waveShape->setParameter ((float) FourOscPlugin::sine, juce::sendNotification);

    reloaded = saveAndReload (*engine, *edit);
    out = renderEdit (*reloaded, 0.0, 1.0);
    // Note 60 is middle C, about 261.63 Hz.
    EXPECT_NEAR (frequencyBetween (out, 0.1, 0.9), 261.63, 0.3);
}

} // namespace daw::test
