/*
 * Tests that an edit renders MIDI through its routing into the synth on track 0. Notes must sound
 * at their clip time, pitch and channel, mute, solo and output routing must change what is heard,
 * and gain plugins, bypass and master volume must scale the level. Other tests drive a prepared
 * graph block by block to check event delivery under uneven block sizes, live MIDI, all-notes-off
 * on jumps, and how often plugins are initialised as graphs are built and dropped. Engine
 * behaviours are supplied to separate engines to rewrite clip sequences or to drop bypassed
 * plugins. Results come from measuring first-sound time, RMS and frequency over spans of seconds.
 */
#include "DawTestHelpers.h"
#include "TestPlugins.h"
#include "AudioMeasure.h"
#include "SynthEditFixture.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

namespace daw::test
{

TEST_F (SynthEdit, RoutedMidiClipSoundsAtItsTimeAndPitchOnItsChannel)
{
    // The synth listens on channel 3 and the clip is written on channel 3, so the note reaches it.
    synth->state.setProperty ("channel", 3, nullptr);
    addNoteClip (track (1), 1.0, 2.0, 69, 3);

    auto out = renderEdit (*edit, 0.0, 3.0);

    // The tolerance is one sample period plus a nanosecond of slack for rounding the clip start to
    // a sample.
    EXPECT_NEAR (firstSoundTime (out), 1.0, 1.0 / testSampleRate + 1.0e-9);
    // MIDI note 69 is A4, 440 Hz; it is measured inside the clip, clear of onset and release.
    EXPECT_NEAR (frequencyBetween (out, 1.1, 1.9), 440.0, 0.5);
    EXPECT_LT (rmsBetween (out, 2.01, 3.0), 1.0e-6);    // note-off at the clip end
    EXPECT_GT (rmsBetween (out, 1.1, 1.9), 0.05);
}

TEST_F (SynthEdit, ClipOnAnotherChannelIsNotHeardBySynthListeningElsewhere)
{
    synth->state.setProperty ("channel", 3, nullptr);
    // This is the same note on channel 4 while the synth listens on 3, so the whole render must
    // stay silent.
    addNoteClip (track (1), 1.0, 2.0, 69, 4);

    auto out = renderEdit (*edit, 0.0, 2.0);
    EXPECT_LT (rmsBetween (out, 0.0, 2.0), 1.0e-6);
}

TEST_F (SynthEdit, MidiChannelChangeOfTheListIsFollowed)
{
    synth->state.setProperty ("channel", 5, nullptr);
    auto* clip = addNoteClip (track (1), 0.5, 1.5, 69, 4);
    // The clip is created on channel 4 and then its sequence is moved to 5. Sound proves the
    // render reads the sequence's current channel, not the one it was created with.
    clip->getSequence().setMidiChannel (5);

    auto out = renderEdit (*edit, 0.0, 2.0);
    EXPECT_GT (rmsBetween (out, 0.6, 1.4), 0.05);
}

namespace
{
    // One mute, solo or routing setup, and which of the two notes should still be audible after
    // it.
    struct LevelCase
    {
        const char* name;
        std::function<void (SynthEdit&)> change;
        bool heard440, heard880;
    };
}

class MuteSoloRouting : public SynthEdit, public ::testing::WithParamInterface<LevelCase> {};

TEST_P (MuteSoloRouting, ChangeWhatIsHeard)
{
    // Track 1 plays A4 (440 Hz), track 2 A5 (880 Hz), both into the synth on track 0.
    addNoteClip (track (1), 0.0, 1.0, 69, 1);
    addNoteClip (track (2), 0.0, 1.0, 81, 1);
    // The case's change is applied after both clips exist and before rendering.
    GetParam().change (*this);

    auto out = renderEdit (*edit, 0.0, 1.0);

    // A 440 Hz sine alone keeps its zero crossings; with 880 Hz mixed in the crossings double.
    const double rms = rmsBetween (out, 0.1, 0.9);
    const double freq = frequencyBetween (out, 0.1, 0.9);
    const auto& c = GetParam();

    // Neither note reaches the output, so only silence is checked.
    if (! c.heard440 && ! c.heard880)
    {
        EXPECT_LT (rms, 1.0e-6);
        return;
    }

    EXPECT_GT (rms, 0.05);

    // With both notes heard the measured frequency is a mix, so only single-note cases pin it.
    if (c.heard440 != c.heard880)
        EXPECT_NEAR (freq, c.heard440 ? 440.0 : 880.0, 1.0);
}

// Each case's name becomes the test name suffix. In "otherTrackSoloed" a fourth track is added and
// soloed, which silences tracks 0 to 2. In "routedToMaster" track 2 goes to master instead of the
// synth, so 880 Hz is never produced.
INSTANTIATE_TEST_SUITE_P (Daw, MuteSoloRouting, ::testing::Values (
    LevelCase { "both", [] (SynthEdit&) {}, true, true },
    LevelCase { "sourceMuted", [] (SynthEdit& e) { e.track (2).setMute (true); }, true, false },
    LevelCase { "destinationMuted", [] (SynthEdit& e) { e.track (0).setMute (true); }, false, false },
    LevelCase { "sourceSoloed", [] (SynthEdit& e) { e.track (1).setSolo (true); }, true, false },
    LevelCase { "destinationSoloed", [] (SynthEdit& e) { e.track (0).setSolo (true); }, false, false },
    LevelCase { "otherTrackSoloed", [] (SynthEdit& e) { e.edit->ensureNumberOfAudioTracks (4); e.track (3).setSolo (true); }, false, false },
    LevelCase { "routedToMaster", [] (SynthEdit& e) { e.track (2).getOutput().setOutputToTrack (nullptr); }, true, false }
), [] (const auto& info) { return std::string (info.param.name); });

TEST_F (SynthEdit, GainPluginsAndBypassScaleTheMeasuredLevel)
{
    addNoteClip (track (1), 0.0, 1.0, 69, 1);
    // This reference RMS is taken with no gain plugin in place.
    const double reference = rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9);

    auto gain = addPlugin (track (0), GainPlugin::xmlTypeName);
    gain->state.setProperty ("gain", 0.5, nullptr);
    track (0).pluginList.insertPlugin (gain, -1, nullptr);    // after the synth
    // A gain of 0.5 halves the amplitude, so the RMS must halve to within 1 % of the reference.
    EXPECT_NEAR (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9), reference * 0.5, reference * 0.01);

    // Disabling the plugin bypasses it, so the level returns to the reference.
    gain->setEnabled (false);
    EXPECT_NEAR (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9), reference, reference * 0.01);

    // The track gain is still disabled, so only the master's 0.25 applies and the expected level
    // is the reference times 0.25.
    auto master = edit->getPluginCache().createNewPlugin (GainPlugin::xmlTypeName, {});
    master->state.setProperty ("gain", 0.25, nullptr);
    edit->getMasterPluginList().insertPlugin (master, 0, nullptr);
    EXPECT_NEAR (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9), reference * 0.25, reference * 0.01);
}


TEST_F (SynthEdit, NotesFromTwoSourcesStartingTogetherBothSound)
{
    addNoteClip (track (1), 0.0, 1.0, 69, 1);
    const double single = rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9);
    ASSERT_GT (single, 0.05);

    addNoteClip (track (2), 0.0, 1.0, 81, 1);
    // Two equal sines at different frequencies add in power rather than amplitude, so the RMS
    // rises by the square root of 2, not by 2. For example, 0.177 becomes 0.25.
    EXPECT_NEAR (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9), single * std::sqrt (2.0), single * 0.02);
}

TEST_F (SynthEdit, MasterVolumeScalesTheOutput)
{
    addNoteClip (track (1), 0.0, 1.0, 69, 1);
    auto* masterVolume = edit->getMasterVolumePlugin();
    ASSERT_NE (masterVolume, nullptr);

    masterVolume->setVolumeDb (0.0f);
    const double unity = rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9);
    // 0.25 / sqrt(2) ≈ 0.177 is the RMS of a sine with peak 0.25.
    EXPECT_NEAR (unity, 0.25 / std::sqrt (2.0), 0.005);

    masterVolume->setVolumeDb (-6.0f);
    // -6 dB is 10^(-6/20) ≈ 0.5012 in amplitude.
    EXPECT_NEAR (rmsBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9), unity * 0.5012, unity * 0.01);
}

TEST_F (SynthEdit, TrimmedMidiClipKeepsItsNotesInPlace)
{
    auto tree = treeFromXml ("<MIDICLIP><SEQUENCE channelNumber='1'><NOTE p='69' b='4' l='1' v='100'/></SEQUENCE></MIDICLIP>");
    track (1).insertClipWithState (tree, "m", TrackItem::Type::midi, { TimeRange::between (0.0, 4.0), 0.0 }, false, false);
    // Trimming keeps the content aligned to the timeline, so the note at clip beat 4 stays where
    // it was.
    track (1).deleteRegion (TimeRange::between (0.0, 1.0));    // start moves to 1 s, offset 1 s

    ASSERT_EQ (track (1).getClips().size(), 1);
    EXPECT_DOUBLE_EQ (track (1).getClips()[0]->getPosition().offset, 1.0);

    auto out = renderEdit (*edit, 0.0, 3.0);
    // The note lasts one beat, 0.5 s, so it ends at 2.5 s; the silence check starts just after
    // that.
    EXPECT_NEAR (firstSoundTime (out), 2.0, 2.0 / testSampleRate);    // beat 4 at 120 bpm
    EXPECT_LT (rmsBetween (out, 2.51, 3.0), 1.0e-6);
}

TEST (DawGraph, EngineBehaviourMayChangeWhatAMidiClipPlays)
{
    struct OctaveUp : public EngineBehaviour
    {
        juce::MidiMessageSequence createPlaybackMidiSequence (const juce::MidiMessageSequence& seq, MidiClip&) override
        {
            juce::MidiMessageSequence result (seq);
            // Both note-ons and note-offs are shifted, so every pair still matches and each note
            // still ends.
            for (auto* e : result)
                if (e->message.isNoteOnOrOff())
                    e->message.setNoteNumber (e->message.getNoteNumber() + 12);
            return result;
        }
    };

    juce::ScopedJuceInitialiser_GUI init;
    Engine engine ("DawTests", nullptr, std::make_unique<OctaveUp>());
    registerTestPlugins (engine);
    auto edit = createTestEdit (engine);
    auto& track = *getAudioTracks (*edit)[0];
    track.pluginList.insertPlugin (edit->getPluginCache().createNewPlugin (SineSynth::xmlTypeName, {}), 0, nullptr);
    auto clip = track.insertClipWithState (treeFromXml ("<MIDICLIP><SEQUENCE channelNumber='1'><NOTE p='69' b='0' l='2' v='100'/></SEQUENCE></MIDICLIP>"),
                                           "m", TrackItem::Type::midi, { TimeRange::between (0.0, 1.0), 0.0 }, false, false);

    // Note 69 plus 12 is 81, an octave up at 880 Hz.
    EXPECT_NEAR (frequencyBetween (renderEdit (*edit, 0.0, 1.0), 0.1, 0.9), 880.0, 1.0);
}

TEST_F (SynthEdit, EveryEventArrivesOnceWhateverTheBlockSizes)
{
    auto clip = track (1).insertClipWithState ({}, "m", TrackItem::Type::midi, { TimeRange::between (0.0, 4.0), 0.0 }, false, false);
    auto& list = dynamic_cast<MidiClip&> (*clip).getSequence();
    list.setMidiChannel (1);

    // The last note starts at beat 7.75 and ends at 7.85 beats, about 3.93 s, inside the 4 s clip.
    for (int i = 0; i < 32; ++i)    // every eighth of a second, many of them on block borders
        list.addNote (60 + i % 12, BeatPosition::fromBeats (i * 0.25), BeatDuration::fromBeats (0.1), 100);

    auto graph = makePreparedGraph (*edit);
    juce::AudioBuffer<float> out (2, 2048);
    auto block = makeBlock (out, 0);
    juce::int64 sample = 0;

    // Rendering runs to 4.5 s so that the last note-off has passed.
    for (int i = 0; sample < (juce::int64) (4.5 * testSampleRate); ++i)
    {
        // Sizes run from 1 to 1500 and always fit the 2048-sample buffer. For example, i = 0 gives
        // 1, i = 1 gives 398, and i = 4 gives 1 + 1588 % 1500 = 89.
        block.numSamples = 1 + (i * 397) % 1500;
        block.editTime = (double) sample / testSampleRate;
        graph->process (block);
        sample += block.numSamples;
    }

    // Exact counts show that no event is dropped or repeated at a block border.
    EXPECT_EQ (synth->numNoteOns, 32);
    EXPECT_EQ (synth->numNoteOffs, 32);
}

TEST_F (SynthEdit, ClipStateInTheClientsXmlFormatPlays)
{
    // The synth listens on channel 2 to match channelNumber='2' in the sequence.
    synth->state.setProperty ("channel", 2, nullptr);
    auto tree = treeFromXml ("<MIDICLIP><SEQUENCE ver='1' channelNumber='2'>"
                             "<NOTE p='69' b='2' l='2' v='100' c='0'/>"
                             "<NOTE p='81' b='0' l='1' v='100' c='0' m='1'/>"
                             "</SEQUENCE></MIDICLIP>");
    // At 120 bpm beat 2 of a clip starting at 1 s is 2 s; the muted note never plays.
    track (1).insertClipWithState (tree, "xml", TrackItem::Type::midi, { TimeRange::between (1.0, 4.0), 0.0 }, true, false);

    auto out = renderEdit (*edit, 0.0, 4.0);
    EXPECT_NEAR (firstSoundTime (out), 2.0, 2.0 / testSampleRate);
    EXPECT_NEAR (frequencyBetween (out, 2.1, 2.9), 440.0, 0.5);
    // The note starts at 2 s and lasts 2 beats, 1 s, so the render is silent after 3 s.
    EXPECT_LT (rmsBetween (out, 3.01, 4.0), 1.0e-6);
}

TEST_F (SynthEdit, LiveMidiReachesTheSynthInTheNextBlockWithoutPlaying)
{
    auto graph = makePreparedGraph (*edit);

    // The message is injected before any block runs, at sample offset 0.
    track (1).injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);

    juce::AudioBuffer<float> out (2, 512);
    out.clear();
    auto block = makeBlock (out, 512);
    // The transport is stopped, so live MIDI must reach the synth without playback.
    block.isPlaying = false;
    graph->process (block);

    EXPECT_GT (out.getRMSLevel (0, 0, 512), 0.05);
    // A single block drains the whole FIFO.
    EXPECT_EQ (track (1).getLiveMidiFifo()->getNumReady(), 0);
}

TEST_F (SynthEdit, AllNotesOffEndsNotesWhenPlaybackJumps)
{
    addNoteClip (track (1), 0.0, 4.0, 69, 1);

    auto graph = makePreparedGraph (*edit);

    juce::AudioBuffer<float> out (2, 512);
    auto block = makeBlock (out, 512);

    out.clear();
    graph->process (block);                  // the note starts at 0
    EXPECT_GT (out.getRMSLevel (0, 0, 512), 0.05);

    out.clear();
    block.editTime = 10.0;                   // a jump past the clip
    block.allNotesOff = true;
    graph->process (block);
    // Silence shows that the note started in the first block was ended, although the clip's own
    // note-off was never played.
    EXPECT_LT (out.getRMSLevel (0, 0, 512), 1.0e-6);
}

TEST_F (SynthEdit, RebuildingTheGraphWhileOneRendersDoesNotReinitialisePlugins)
{
    auto first = makePreparedGraph (*edit);
    EXPECT_EQ (synth->numInitialise, 1);

    // The second graph shares the synth with the first. Dropping the first must neither initialise
    // it again nor release it, and only dropping the last graph deinitialises it.
    auto second = makePreparedGraph (*edit);
    first.reset();
    EXPECT_EQ (synth->numInitialise, 1);
    EXPECT_EQ (synth->numDeinitialise, 0);

    second.reset();
    EXPECT_EQ (synth->numDeinitialise, 1);
}

TEST_F (SynthEdit, MasterPluginsArePreparedWithTheGraphAndReleasedWithIt)
{
    // A synth is used on the master so that its initialise counters can be read.
    auto plugin = edit->getPluginCache().createNewPlugin (SineSynth::xmlTypeName, {});
    auto* onMaster = dynamic_cast<SineSynth*> (plugin.get());
    ASSERT_NE (onMaster, nullptr);
    edit->getMasterPluginList().insertPlugin (plugin, 0, nullptr);

    auto graph = makePreparedGraph (*edit);
    EXPECT_EQ (onMaster->numInitialise, 1);
    EXPECT_EQ (onMaster->numDeinitialise, 0);

    graph.reset();
    EXPECT_EQ (onMaster->numDeinitialise, 1);
}

TEST_F (SynthEdit, BypassedPluginsLeaveTheGraphWhenTheBehaviourSaysSo)
{
    struct RemoveBypassed : public EngineBehaviour
    {
        bool shouldBypassedPluginsBeRemovedFromPlaybackGraph() override  { return true; }
    };

    // The fixture's edit is not used; this test needs an engine with its own behaviour.
    juce::ignoreUnused (this);
    Engine removing ("DawTests", nullptr, std::make_unique<RemoveBypassed>());
    registerTestPlugins (removing);
    auto otherEdit = createTestEdit (removing);
    auto gain = otherEdit->getPluginCache().createNewPlugin (GainPlugin::xmlTypeName, {});
    getAudioTracks (*otherEdit)[0]->pluginList.insertPlugin (gain, 0, nullptr);
    gain->setEnabled (false);

    // With the gain disabled, the graph built under this behaviour must not contain it.
    auto graph = buildRenderGraph (*otherEdit, {});
    for (auto* p : graph->getAllPlugins())
        EXPECT_NE (p, gain.get());

    // Once the gain is enabled again it belongs in the graph.
    gain->setEnabled (true);
    auto withGain = buildRenderGraph (*otherEdit, {});
    const auto all = withGain->getAllPlugins();
    EXPECT_NE (std::find (all.begin(), all.end(), gain.get()), all.end());
}

} // namespace daw::test

