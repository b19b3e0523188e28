/*
 * Pins down the track layout the facade builds and how routeMidiTracksToSynths hands out MIDI
 * channels. It covers the song and listener track lists in order, lookups by id and group index
 * with their out-of-range results, the lines those lookups and the routing log, drum flags and
 * their effect on volume, the plugins on each kind of track, and the channel a routing pass writes
 * into MIDI clips. No device is opened here, and nameOf turns a null track into "none" so that
 * failed lookups compare as strings.
 */
#include "FacadeFixture.h"

#include "engine/layout/TrackProperties.h"
#include "engine/synth/SoundfontSynth.h"

#include "daw/model/EditUtilities.h"
#include "daw/model/MidiClip.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

using namespace facadetests;

namespace
{
    struct LayoutTest : public FacadeFixture {};

    juce::String nameOf (daw::AudioTrack* track)
    {
        return track != nullptr ? track->getName() : juce::String ("none");
    }

    juce::String outputOf (daw::AudioTrack& track)
    {
        return nameOf (track.getOutput().getDestinationTrack());
    }
}

TEST_F (LayoutTest, SongEditHasItsThirtySixTracksInOrder)
{
    auto names = trackNames (facade->song());
    ASSERT_EQ (names.size(), 36);

    // The expected order is one click track, two synths, four audio tracks and three backing
    // tracks, followed by 26 MIDI tracks, for 36 in all.
    juce::StringArray expected { "Song Click", "Synth 0-14", "Synth 15-29", "Audio 0", "Audio 1", "Audio 2", "Audio 3",
                                 "Backing 0 (drums)", "Backing 1", "Backing 2" };

    for (int i = 0; i < 26; ++i)
        expected.add ("MIDI " + juce::String (i));

    EXPECT_EQ (names, expected);
    EXPECT_EQ (trackNames (facade->listener()), (juce::StringArray { "Listener Click", "Listener Audio", "Listener MIDI" }));
}

TEST_F (LayoutTest, TrackIdsNameTheirTracks)
{
    // Each id range maps to one group: -2 is the click, 0–25 are MIDI, 1000–1003 are audio and
    // 2000–2002 are backing. Ids in the gaps, negative ids other than -2, and both int extremes
    // all give no track.
    const std::vector<std::pair<TrackId, const char*>> table {
        { -2, "Song Click" }, { 0, "MIDI 0" }, { 25, "MIDI 25" }, { 26, "none" }, { 999, "none" },
        { 1000, "Audio 0" }, { 1003, "Audio 3" }, { 1004, "none" }, { 1999, "none" },
        { 2000, "Backing 0 (drums)" }, { 2002, "Backing 2" }, { 2003, "none" },
        { -1, "none" }, { -3, "none" }, { -1000, "none" }, { std::numeric_limits<int>::min(), "none" },
        { std::numeric_limits<int>::max(), "none" }
    };

    for (auto& [id, name] : table)
        EXPECT_EQ (nameOf (facade->getTrackById (id)), name) << "track id " << id;
}

TEST_F (LayoutTest, GroupLookupsStayInsideTheirGroup)
{
    EXPECT_EQ (nameOf (facade->getSynthTrack (1)), "Synth 15-29");
    // Group lookups return null past the end of the group, for example synth index 2 when there
    // are only two synths, and for negative indices.
    EXPECT_EQ (nameOf (facade->getSynthTrack (2)), "none");
    EXPECT_EQ (nameOf (facade->getAudioTrack (4)), "none");
    EXPECT_EQ (nameOf (facade->getBackingTrack (3)), "none");
    EXPECT_EQ (nameOf (facade->getBackingTrack (-1)), "none");
    EXPECT_EQ (nameOf (facade->getMidiTrack (-1)), "none");
    // getMidiTrack takes an id from the shared id scheme rather than only 0–25, so id 1002 yields
    // the audio track "Audio 2".
    EXPECT_EQ (nameOf (facade->getMidiTrack (1002)), "Audio 2");
    // getEdit maps 0 to the song and 1 to the listener, and every other value gives null.
    EXPECT_EQ (facade->getEdit (0), &facade->song());
    EXPECT_EQ (facade->getEdit (1), &facade->listener());
    EXPECT_EQ (facade->getEdit (2), nullptr);
    EXPECT_EQ (facade->getEdit (-1), nullptr);
}

TEST_F (LayoutTest, ListenerTracksByKindAndTheirLogLines)
{
    LogCapture log;
    auto* midi = facade->getListenerTrack (TrackKind::midi);
    EXPECT_EQ (nameOf (midi), "Listener MIDI");
    EXPECT_EQ (nameOf (facade->getListenerTrack (TrackKind::audio)), "Listener Audio");
    EXPECT_EQ (nameOf (facade->getListenerTrack (TrackKind::click)), "Listener Click");
    // A kind value outside the three known kinds yields no track.
    EXPECT_EQ (nameOf (facade->getListenerTrack ((TrackKind) 3)), "none");

    ASSERT_EQ (log.getLines().size(), 7);
    EXPECT_EQ (log.getLines()[0], "getListenerTrac trackId: 1");
    EXPECT_EQ (log.getLines()[1], "getListenerTrac itemID: " + midi->itemID.toString() + " track name: Listener MIDI");
    EXPECT_EQ (log.getLines()[6], "getListenerTrac trackId: 3");
}

TEST_F (LayoutTest, RoutingGivesChannelsOneToSixteenSkippingTenOnTwoSynths)
{
    auto* synth0 = facade->getSynthTrack (0);
    auto* synth1 = facade->getSynthTrack (1);

    // The song click plays on channel 10 but is not flagged as a drum track.
    EXPECT_EQ (getTrackMidiChannel (facade->getClickTrack()), 10);
    EXPECT_FALSE (isDrumTrack (facade->getClickTrack()));

    auto* drums = facade->getBackingTrack (0);
    EXPECT_TRUE (isDrumTrack (drums));
    EXPECT_EQ (getTrackMidiChannel (drums), 10);
    EXPECT_EQ (drums->getOutput().getDestinationTrack(), synth0);
    EXPECT_EQ (getTrackMidiChannel (facade->getBackingTrack (1)), 1);
    EXPECT_EQ (getTrackMidiChannel (facade->getBackingTrack (2)), 2);

    // Channels go out in order and skip 10, which is kept for drums. Synth 0 gives 10 to the drum
    // backing track and 1 and 2 to the other backing tracks, leaving 3–9 and 11–16 for MIDI 0–12.
    // Synth 1 then starts again at 1 for MIDI 13–25, reaching 14.
    const int expectedChannels[] = { 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16,
                                     1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14 };

    for (int i = 0; i < 26; ++i)
    {
        auto* track = facade->getMidiTrack (i);
        EXPECT_EQ (getTrackMidiChannel (track), expectedChannels[i]) << "MIDI " << i;
        // The first 13 MIDI tracks fill synth 0, and the rest go to synth 1.
        EXPECT_EQ (track->getOutput().getDestinationTrack(), i < 13 ? synth0 : synth1) << "MIDI " << i;
        EXPECT_FALSE (isDrumTrack (track));
    }

    // The synthesiser, click and audio tracks play to the default output.
    for (auto* track : { facade->getClickTrack(), synth0, synth1, facade->getAudioTrack (0) })
        EXPECT_EQ (track->getOutput().getDestinationTrack(), nullptr) << track->getName();
}

TEST_F (LayoutTest, RoutingLogsEveryTrackItRoutes)
{
    LogCapture log;
    facade->routeMidiTracksToSynths();

    auto lines = log.startingWith ("Set ");
    ASSERT_EQ (lines.size(), 29);
    EXPECT_EQ (lines[0], "Set Backing 0 (drums) output to Synth 0-14 (synth 0) channel 10");
    EXPECT_EQ (lines[1], "Set Backing 1 output to Synth 0-14 (synth 0) channel 1");
    EXPECT_EQ (lines[15], "Set MIDI 12 output to Synth 0-14 (synth 0) channel 16");
    EXPECT_EQ (lines[16], "Set MIDI 13 output to Synth 15-29 (synth 1) channel 1");
    EXPECT_EQ (lines[28], "Set MIDI 25 output to Synth 15-29 (synth 1) channel 14");
    EXPECT_FALSE (log.getLines().contains ("Too many MIDI tracks, not enough synths!"));
}

TEST_F (LayoutTest, TrackWithItsOwnSynthKeepsItsChannelAndTheNextTakesItsPlace)
{
    auto* own = facade->getMidiTrack (0);
    // MIDI 0 gets its own synth, channel 5 and no destination track. Routing then leaves it alone,
    // so MIDI 1 takes channel 3, MIDI 13 moves up to synth 0 on channel 16, MIDI 14 opens synth 1
    // on channel 1, and one fewer "Set" line is written.
    own->pluginList.insertPlugin (createSoundfontSynth (facade->song(), 1.0, false), 0, nullptr);
    setTrackMidiChannel (*own, 5);
    own->getOutput().setOutputToTrack (nullptr);

    LogCapture log;
    facade->routeMidiTracksToSynths();

    EXPECT_EQ (getTrackMidiChannel (own), 5);
    EXPECT_EQ (own->getOutput().getDestinationTrack(), nullptr);
    EXPECT_EQ (getTrackMidiChannel (facade->getMidiTrack (1)), 3);
    EXPECT_EQ (getTrackMidiChannel (facade->getMidiTrack (13)), 16);
    EXPECT_EQ (facade->getMidiTrack (13)->getOutput().getDestinationTrack(), facade->getSynthTrack (0));
    EXPECT_EQ (getTrackMidiChannel (facade->getMidiTrack (14)), 1);
    EXPECT_EQ (log.startingWith ("Set MIDI 0 ").size(), 0);
    EXPECT_EQ (log.startingWith ("Set ").size(), 28);
}

TEST_F (LayoutTest, SecondDrumTrackGoesToChannelTenOfTheCurrentSynth)
{
    // The flag change makes setDrumTrack return true. After routing, MIDI 20 takes channel 10 of
    // synth 1 instead of 8, so MIDI 21 takes the 8 that MIDI 20 had in the plain layout.
    ASSERT_TRUE (setDrumTrack (*facade->getMidiTrack (20), true));
    facade->routeMidiTracksToSynths();

    EXPECT_EQ (getTrackMidiChannel (facade->getMidiTrack (20)), 10);
    EXPECT_EQ (facade->getMidiTrack (20)->getOutput().getDestinationTrack(), facade->getSynthTrack (1));
    EXPECT_EQ (getTrackMidiChannel (facade->getMidiTrack (21)), 8);
}

TEST_F (LayoutTest, TooManyTracksForTheSynthsStopsRoutingWithALogLine)
{
    // Two synthesisers offer 30 channels; 28 tracks take one at start-up, three more overflow.
    for (int i = 0; i < 3; ++i)
        facade->song().appendNewAudioTrack();

    LogCapture log;
    facade->routeMidiTracksToSynths();
    EXPECT_TRUE (log.getLines().contains ("Too many MIDI tracks, not enough synths!"));
}

TEST_F (LayoutTest, DrumFlagSwitchesTheVolumeOfMidiAndReportsAChange)
{
    auto* track = facade->getMidiTrack (3);
    auto* volume = track->getVolumePlugin();
    ASSERT_NE (volume, nullptr);
    EXPECT_FALSE (volume->getApplyToMidi());

    // setDrumTrack returns true only when the flag actually changes, and switching the flag on
    // also makes the volume plugin apply to MIDI.
    EXPECT_FALSE (setDrumTrack (*track, false));
    EXPECT_TRUE (setDrumTrack (*track, true));
    EXPECT_TRUE (volume->getApplyToMidi());
    EXPECT_FALSE (setDrumTrack (*track, true));
    EXPECT_TRUE (setDrumTrack (*track, false));
    EXPECT_FALSE (volume->getApplyToMidi());

    EXPECT_TRUE (facade->getBackingTrack (0)->getVolumePlugin()->getApplyToMidi());
    EXPECT_FALSE (facade->getClickTrack()->getVolumePlugin()->getApplyToMidi());
    // A null track reads as channel 0 and not a drum track.
    EXPECT_EQ (getTrackMidiChannel (nullptr), 0);
    EXPECT_FALSE (isDrumTrack (nullptr));
}

TEST_F (LayoutTest, PluginsOfSynthAndAudioTracks)
{
    // Collects plugin type names in list order, so the indices below check the order of the plugin
    // chain as well as its contents.
    auto types = [] (daw::AudioTrack* track)
    {
        juce::StringArray result;

        for (auto* p : track->pluginList)
            result.add (p->getPluginType());

        return result;
    };

    EXPECT_EQ (types (facade->getAudioTrack (2))[0], "compressor");
    EXPECT_EQ (types (facade->getAudioTrack (2))[1], "4bandEq");
    EXPECT_EQ (types (facade->getAudioTrack (2))[2], "reverb");
    EXPECT_EQ (types (facade->getSynthTrack (1))[0], "sfsynth");
    EXPECT_EQ (types (facade->getClickTrack())[0], "sfsynth");
    EXPECT_EQ (types (facade->getListenerTrack (TrackKind::midi))[0], "sfsynth");
    EXPECT_EQ (types (facade->getListenerTrack (TrackKind::click))[0], "sfsynth");
    // The listener audio track and the plain MIDI tracks carry no synth plugin; the MIDI tracks
    // reach the synth tracks through their output routing.
    EXPECT_FALSE (types (facade->getListenerTrack (TrackKind::audio)).contains ("sfsynth"));
    EXPECT_FALSE (types (facade->getMidiTrack (0)).contains ("sfsynth"));

    // Unlike the song click, the listener click is flagged as a drum track on channel 10.
    EXPECT_TRUE (isDrumTrack (facade->getListenerTrack (TrackKind::click)));
    EXPECT_EQ (getTrackMidiChannel (facade->getListenerTrack (TrackKind::click)), 10);
}

TEST_F (LayoutTest, EditsStartEmptyWhateverTheirFilesHold)
{
    EXPECT_EQ (facade->song().getEditFile().getFileName(), "song");
    EXPECT_EQ (facade->listener().getEditFile().getFileName(), "listener");
    EXPECT_EQ (facade->song().getTimecodeFormat(), daw::TimecodeType::barsBeats);
    EXPECT_EQ (facade->listener().getTimecodeFormat(), daw::TimecodeType::seconds);
    // The listener edit runs at 60 bpm in seconds timecode, while the song counts in bars and
    // beats.
    EXPECT_DOUBLE_EQ (facade->listener().tempoSequence.getTempo (0)->getBpm(), 60.0);

    for (auto* edit : { (daw::Edit*) &facade->song(), (daw::Edit*) &facade->listener() })
        for (auto* track : daw::getAudioTracks (*edit))
            EXPECT_EQ (track->getNumClips(), 0);
}

TEST_F (LayoutTest, RoutingCopiesEachTracksChannelIntoItsMidiClips)
{
    auto addMidiClip = [] (daw::AudioTrack& track)
    {
        // A MIDICLIP state is inserted over 4–6 s. The dynamic_cast yields null if the result is
        // not a MIDI clip, which the asserts below catch.
        auto clip = track.insertClipWithState (juce::ValueTree ("MIDICLIP"), "clip", daw::TrackItem::Type::midi,
                                               { daw::TimeRange::between (4.0, 6.0) }, false, false);
        return dynamic_cast<daw::MidiClip*> (clip.get());
    };

    auto* onMidi = addMidiClip (*facade->getMidiTrack (14));
    auto* onDrums = addMidiClip (*facade->getBackingTrack (0));
    ASSERT_NE (onMidi, nullptr);
    ASSERT_NE (onDrums, nullptr);

    facade->routeMidiTracksToSynths();
    // MIDI 14 is routed to channel 2 of synth 1 and the drums to channel 10, and routing writes
    // each channel into the clip's sequence.
    EXPECT_EQ (onMidi->getSequence().getMidiChannel().getChannelNumber(), 2);
    EXPECT_EQ (onDrums->getSequence().getMidiChannel().getChannelNumber(), 10);
}
