/*
 * Tests the edit model without rendering. It covers the tree and track order of a new edit and how
 * clips are inserted from state trees, clamped, split and removed. It also covers output routing,
 * MIDI merging and undo, the selection manager, and settings kept in the edit's tree. Most tests
 * insert MIDI clips with insertMidi and read back positions or tree properties.
 */
#include "DawTestHelpers.h"

namespace daw::test
{

namespace
{
    Clip::Ptr insertMidi (AudioTrack& t, double start, double end, bool deleteExisting = false)
    {
        // Uses an empty tree and a zero offset, and deleteExisting clears whatever the new clip
        // overlaps.
        return t.insertClipWithState ({}, "clip", TrackItem::Type::midi, { TimeRange::between (start, end), 0.0 },
                                      deleteExisting, false);
    }

    juce::StringArray typesOf (const juce::Array<Track*>& tracks)
    {
        juce::StringArray types;
        for (auto* t : tracks)
            types.add (t->state.getType().toString());
        return types;
    }
}

TEST_F (EditFixture, NewEditHasTheTreeAndTrackOrderOfAFreshEdit)
{
    for (auto* type : { "TEMPOSEQUENCE", "TRANSPORT", "MASTERVOLUME", "MASTERPLUGINS", "INPUTDEVICES", "CLICKTRACK" })
        EXPECT_TRUE (edit->state.getChildWithName (type).isValid()) << type;

    EXPECT_EQ (edit->state.getChildWithName ("MASTERVOLUME").getChildWithName ("PLUGIN")["type"].toString(), "volume");
    // The one audio track comes last, after five special tracks, so a new edit holds six tracks.
    EXPECT_EQ (typesOf (getAllTracks (*edit)).joinIntoString (" "),
               "ARRANGERTRACK TEMPOTRACK MARKERTRACK CHORDTRACK MASTERTRACK TRACK");
    EXPECT_TRUE (getAllTracks (*edit)[1]->isTempoTrack());
    EXPECT_EQ (getAudioTracks (*edit).size(), 1);
    EXPECT_EQ (edit->getLength().inSeconds(), 0.0);
}

TEST_F (EditFixture, NewAudioTracksGetVolumeThenLevelPlugins)
{
    edit->ensureNumberOfAudioTracks (3);
    ASSERT_EQ (getAudioTracks (*edit).size(), 3);
    // Three audio tracks plus the five special tracks make eight.
    EXPECT_EQ (getAllTracks (*edit).size(), 8);

    for (auto* t : getAudioTracks (*edit))
    {
        juce::StringArray types;
        for (auto child : t->state)
            if (child.hasType ("PLUGIN"))
                types.add (child["type"].toString());

        // Each new audio track holds a volume plugin followed by a level plugin, in that order.
        EXPECT_EQ (types.joinIntoString (","), "volume,level");

        // This is checked only when the volume type is registered with this engine.
        if (engine->getPluginManager().isTypeRegistered ("volume"))
            EXPECT_NE (t->getVolumePlugin(), nullptr);
    }

    // Names count from 1, while the audio track number counts from 0.
    EXPECT_EQ (track (2).getName(), "Track 3");
    EXPECT_EQ (track (2).getAudioTrackNumber(), 2);
}

TEST_F (EditFixture, ClipsAtOrBeyondFortyEightHoursAreRefused)
{
    // 48 hours is 172800 s, and a clip starting there or later is refused.
    EXPECT_EQ (insertMidi (track (0), 172800.0, 172810.0), nullptr);
    EXPECT_EQ (insertMidi (track (0), 200000.0, 200001.0), nullptr);

    // A clip that starts before the limit is kept but cut at 172800 s.
    auto clip = insertMidi (track (0), 172790.0, 172900.0);
    ASSERT_NE (clip, nullptr);
    EXPECT_DOUBLE_EQ (clip->getPosition().time.end, 172800.0);
    EXPECT_EQ (track (0).getNumClips(), 1);
}

TEST_F (EditFixture, ClipStateTreeBecomesTheClipWithNameTimesAndId)
{
    auto tree = treeFromXml ("<MIDICLIP name='old' unknownProperty='kept'><SEQUENCE channelNumber='3'>"
                             "<NOTE p='60' b='0' l='1' v='100'/></SEQUENCE></MIDICLIP>");
    auto clip = track (0).insertClipWithState (tree, "", TrackItem::Type::midi, { TimeRange::between (4.0, 6.0), 0.0 }, true, false);

    ASSERT_NE (clip, nullptr);
    // The inserted tree itself becomes the clip's state, so the checks below read the clip through
    // it.
    EXPECT_TRUE (clip->state == tree);
    // The empty name argument replaces the tree's 'old' name.
    EXPECT_EQ (tree["name"].toString(), "");
    EXPECT_DOUBLE_EQ ((double) tree["start"], 4.0);
    EXPECT_DOUBLE_EQ ((double) tree["length"], 2.0);
    EXPECT_EQ ((int) tree["sync"], 0);
    EXPECT_TRUE (clip->itemID().isValid());
    EXPECT_EQ (tree["unknownProperty"].toString(), "kept");

    auto* midi = dynamic_cast<MidiClip*> (clip.get());
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->getSequence().getMidiChannel().getChannelNumber(), 3);
    ASSERT_EQ (midi->getSequence().getNotes().size(), 1);
    EXPECT_EQ (midi->getSequence().getNotes()[0]->getNoteNumber(), 60);
    // The note's attributes were text in the XML and are converted to numbers when the clip loads.
    EXPECT_FALSE (midi->getSequence().state.getChild (0)["p"].isString());    // numbers, as loaded
    EXPECT_TRUE (midi->getSequence().state.getChild (0)["b"].isDouble() || midi->getSequence().state.getChild (0)["b"].isInt64());
    // The edit length grows to the new clip's end.
    EXPECT_DOUBLE_EQ (edit->getLength().inSeconds(), 6.0);
}

TEST_F (EditFixture, AudioClipRootGivesAWaveClipWhateverTheItemType)
{
    auto clip = track (0).insertClipWithState (treeFromXml ("<AUDIOCLIP/>"), "a", TrackItem::Type::midi,
                                               { TimeRange::between (0.0, 1.0), 0.0 }, false, false);
    EXPECT_NE (dynamic_cast<WaveAudioClip*> (clip.get()), nullptr);
    // A wave clip made this way has proxies allowed.
    EXPECT_TRUE ((bool) clip->state["proxyAllowed"]);
}

namespace
{
    struct RegionCase
    {
        double clipStart, clipEnd, cutStart, cutEnd;
        std::vector<std::array<double, 3>> expected;   // start, end, offset of what is left
    };

    class DeleteRegion : public EditFixture, public ::testing::WithParamInterface<RegionCase> {};
}

TEST_P (DeleteRegion, CutsAndRemovesAsExpected)
{
    const auto& c = GetParam();
    insertMidi (track (0), c.clipStart, c.clipEnd);
    track (0).deleteRegion (TimeRange::between (c.cutStart, c.cutEnd));

    auto clips = track (0).getClips();
    ASSERT_EQ ((size_t) clips.size(), c.expected.size());

    for (int i = 0; i < clips.size(); ++i)
    {
        const auto pos = clips[i]->getPosition();
        EXPECT_NEAR (pos.time.start, c.expected[(size_t) i][0], 1.0e-9);
        EXPECT_NEAR (pos.time.end, c.expected[(size_t) i][1], 1.0e-9);
        EXPECT_NEAR (pos.offset, c.expected[(size_t) i][2], 1.0e-9);
    }

    // The two pieces of a split clip must not share an ID.
    if (clips.size() == 2)
        EXPECT_NE (clips[0]->itemID(), clips[1]->itemID());
}

// When a clip is split, the later piece's offset is how far into the clip it starts: a clip from 2
// s cut from 4 to 5 s leaves 5 to 8 s with offset 3. A cut that only touches the clip leaves it as
// it was.
INSTANTIATE_TEST_SUITE_P (Daw, DeleteRegion, ::testing::Values (
    RegionCase { 2.0, 4.0, 1.0, 5.0, {} },                                          // inside: removed
    RegionCase { 2.0, 4.0, 2.0, 4.0, {} },                                          // exactly: removed
    RegionCase { 2.0, 8.0, 4.0, 5.0, { { 2.0, 4.0, 0.0 }, { 5.0, 8.0, 3.0 } } },    // spanning: split
    RegionCase { 2.0, 8.0, 1.0, 3.0, { { 3.0, 8.0, 1.0 } } },                       // covers the start
    RegionCase { 2.0, 8.0, 7.0, 9.0, { { 2.0, 7.0, 0.0 } } },                       // covers the end
    RegionCase { 2.0, 4.0, 4.0, 6.0, { { 2.0, 4.0, 0.0 } } }                        // only touching: kept
));

TEST_F (EditFixture, DeleteExistingClipsClearsTheNewClipsRange)
{
    insertMidi (track (0), 0.0, 10.0);
    // With deleteExisting, the 0 to 10 s clip is cut around the new one, leaving 0 to 4, the new 4
    // to 6, and 6 to 10 with offset 6.
    insertMidi (track (0), 4.0, 6.0, true);

    auto clips = track (0).getClips();
    ASSERT_EQ (clips.size(), 3);
    EXPECT_DOUBLE_EQ (clips[0]->getPosition().time.end, 4.0);
    EXPECT_DOUBLE_EQ (clips[1]->getPosition().time.start, 4.0);
    EXPECT_DOUBLE_EQ (clips[2]->getPosition().time.start, 6.0);
    EXPECT_DOUBLE_EQ (clips[2]->getPosition().offset, 6.0);
}

TEST_F (EditFixture, RemovedClipsLeaveTrackAndTree)
{
    auto clip = insertMidi (track (0), 0.0, 1.0);
    clip->removeFromParentTrack();

    EXPECT_EQ (track (0).getNumClips(), 0);
    // The clip's state is detached from the track's tree as well as from the track.
    EXPECT_FALSE (clip->state.getParent().isValid());
    EXPECT_EQ (clip->getClipTrack(), nullptr);
}

TEST_F (EditFixture, OutputRoutingWritesTrackNumbersAndRefusesFeedback)
{
    edit->ensureNumberOfAudioTracks (3);
    track (2).getOutput().setOutputToTrack (&track (1));
    // Output names count tracks from 1, so the second audio track is "track 2".
    EXPECT_EQ (track (2).getOutput().getOutputName(), "track 2");
    EXPECT_EQ (track (2).getOutput().getDestinationTrack(), &track (1));

    // Track 2 already feeds track 1, so this route would loop; it is refused, and track 1 keeps
    // the default output.
    track (1).getOutput().setOutputToTrack (&track (2));    // would feed back
    EXPECT_EQ (track (1).getOutput().getDestinationTrack(), nullptr);
    EXPECT_EQ (track (1).getOutput().getOutputName(), "(default audio output)");

    track (1).setMute (true);
    // Per these expectations, isMuted (true) also counts the muted destination, while isMuted
    // (false) sees only track 2's own flag.
    EXPECT_TRUE (track (2).isMuted (true));
    EXPECT_FALSE (track (2).isMuted (false));
}

TEST_F (EditFixture, ClipColourFollowsTheAudioTrackNumber)
{
    edit->ensureNumberOfAudioTracks (2);
    auto first = insertMidi (track (0), 0.0, 1.0);
    auto second = insertMidi (track (1), 0.0, 1.0);

    EXPECT_EQ (first->getColour(), juce::Colours::red.withHue (0.0f));
    // Each audio track number moves the hue on by 1/9, starting at red for track 0.
    EXPECT_EQ (second->getColour(), juce::Colours::red.withHue (1.0f / 9.0f));
}

TEST_F (EditFixture, MergedSequencesLandOnTheListChannelAtBeatsFromTheClipStart)
{
    auto clip = insertMidi (track (0), 4.0, 8.0);
    auto* midi = dynamic_cast<MidiClip*> (clip.get());

    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (5, 64, (juce::uint8) 90), 5.0);
    seq.addEvent (juce::MidiMessage::noteOff (5, 64), 6.0);
    seq.addEvent (juce::MidiMessage::controllerEvent (5, 7, 100), 5.5);
    midi->mergeInMidiSequence (seq, MidiList::NoteAutomationType::none);

    auto& notes = midi->getSequence().getNotes();
    ASSERT_EQ (notes.size(), 1);
    // Both the start and the length are 1 s, which is 2 beats.
    EXPECT_NEAR (notes[0]->getStartBeat().inBeats(), 2.0, 1.0e-9);     // 1 s after the clip start at 120 bpm
    EXPECT_NEAR (notes[0]->getLengthBeats().inBeats(), 2.0, 1.0e-9);
    EXPECT_EQ (notes[0]->getVelocity(), 90);

    auto control = midi->getSequence().state.getChildWithName ("CONTROL");
    // The controller value 100 is stored scaled by 128, as 12800.
    EXPECT_EQ ((int) control["val"], 100 * 128);

    midi->getSequence().setMidiChannel (7);
    EXPECT_EQ ((int) midi->getSequence().state["channelNumber"], 7);
}

TEST_F (EditFixture, TheNotesOfAMidiClipAreNotKeptInTheUndoHistory)
{
    auto clip = insertMidi (track (0), 4.0, 8.0);
    auto* midi = dynamic_cast<MidiClip*> (clip.get());
    juce::MidiMessageSequence seq;

    // 100 notes, each 5 ms long, one every 10 ms from 5 s.
    for (int i = 0; i < 100; ++i)
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 5.0 + i * 0.01);
        seq.addEvent (juce::MidiMessage::noteOff (1, 60), 5.005 + i * 0.01);
    }

    // The undo history would otherwise hold the clip's notes for as long as the edit lives.
    auto& undo = edit->getUndoManager();
    const int actionsBefore = undo.getNumActionsInCurrentTransaction();
    const bool couldUndoBefore = undo.canUndo();
    midi->mergeInMidiSequence (seq, MidiList::NoteAutomationType::none);
    midi->getSequence().setMidiChannel (3);
    midi->getSequence().clear();

    // Merging, the channel change and clearing must add no undo action and must not change whether
    // undo is possible.
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), actionsBefore);
    EXPECT_EQ (undo.canUndo(), couldUndoBefore);
}

TEST_F (EditFixture, SelectionFollowsSelectOnlyAndForgetsDeletedObjects)
{
    SelectionManager sm (*engine);
    auto clip = insertMidi (track (0), 0.0, 1.0);

    sm.selectOnly (clip.get());
    EXPECT_TRUE (sm.isSelected (clip.get()));

    sm.selectOnly (&track (0));
    EXPECT_FALSE (sm.isSelected (clip.get()));
    EXPECT_TRUE (sm.isSelected (&track (0)));

    auto other = insertMidi (track (0), 2.0, 3.0);
    // Passing true adds to the selection instead of replacing it.
    sm.select (other.get(), true);
    other->removeFromParentTrack();
    // The deletion notice drops the clip from the selection, so only the track stays selected.
    other->notifyListenersOfDeletion();
    EXPECT_FALSE (sm.isSelected (other.get()));
    EXPECT_EQ (sm.getNumObjectsSelected(), 1);

    sm.deselectAll();
    EXPECT_EQ (sm.getNumObjectsSelected(), 0);
}

TEST_F (EditFixture, SelectionChangesAreBroadcast)
{
    struct Listener : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++changes; }
        int changes = 0;
    } listener;

    SelectionManager sm (*engine);
    sm.addChangeListener (&listener);
    sm.selectOnly (&track (0));
    // Change messages arrive asynchronously on the message thread, so the loop runs for 50 ms to
    // deliver them.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_GE (listener.changes, 1);
    sm.removeChangeListener (&listener);
}

TEST_F (EditFixture, EngineScratchFolderIsNamedAfterTheApplication)
{
    const auto& dir = engine->getTemporaryFileManager().getTempDirectory();
    EXPECT_TRUE (dir.isDirectory());
    EXPECT_EQ (dir.getFileName(), "DawTests");
    // The folder is named after the engine's "DawTests" name and sits directly in the system
    // temporary folder.
    EXPECT_EQ (dir.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
}

TEST_F (EditFixture, TimecodeFormatAndPunchFlagLiveInTheTree)
{
    edit->setTimecodeFormat (TimecodeType::barsBeats);
    // barsBeats is written as "beats".
    EXPECT_EQ (edit->state["timecodeFormat"].toString(), "beats");
    edit->setTimecodeFormat (TimecodeType::seconds);
    EXPECT_EQ (edit->state["timecodeFormat"].toString(), "seconds");

    edit->setRecordingPunchInOut (true);
    EXPECT_TRUE ((bool) edit->state.getChildWithName ("TRANSPORT")["recordPunchInOut"]);
}

} // namespace daw::test
