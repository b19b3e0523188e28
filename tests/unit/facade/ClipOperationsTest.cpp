/*
 * Checks how clips get onto the listener tracks and the song tracks. MIDI files become one clip
 * per channel track, sequences are added in place, and clip states replace what lies in their
 * range. The tests also cover the lookup and clearing helpers, turning audio files into wave
 * clips, and the edit setup helpers. Each test builds its MIDI data with the fixture helpers and
 * then reads back clip counts, start and end times in seconds, names and channels.
 */
#include "FacadeFixture.h"

#include "engine/clips/AudioFileClips.h"
#include "engine/clips/ClipLookup.h"
#include "engine/clips/EditSetupHelpers.h"
#include "engine/layout/TrackProperties.h"

#include "daw/model/EditUtilities.h"

using namespace facadetests;

namespace
{
    struct ClipOperationsTest : public FacadeFixture
    {
        daw::AudioTrack& listenerTrack (TrackKind kind)     { return *facade->getListenerTrack (kind); }

        // Returns null when the clip at that index is not a MIDI clip.
        static daw::MidiClip* midiClip (daw::AudioTrack& track, int index)
        {
            return dynamic_cast<daw::MidiClip*> (track.getClips()[index]);
        }

        // For each tick, adds a note-on for note 60 at velocity 100 and its note-off 100 ticks
        // later. updateMatchedPairs links each pair.
        static juce::MidiMessageSequence notesOn (int channel, std::initializer_list<double> ticks)
        {
            juce::MidiMessageSequence s;

            for (auto t : ticks)
            {
                s.addEvent (juce::MidiMessage::noteOn (channel, 60, (juce::uint8) 100), t);
                s.addEvent (juce::MidiMessage::noteOff (channel, 60), t + 100);
            }

            s.updateMatchedPairs();
            return s;
        }

        static juce::MidiFile fileOf (std::initializer_list<juce::MidiMessageSequence> tracks)
        {
            juce::MidiFile file;
            // 480 ticks per quarter note. The tests below read tick values as milliseconds, as the
            // comment in the first test explains.
            file.setTicksPerQuarterNote (480);

            for (auto& t : tracks)
                file.addTrack (t);

            return file;
        }

        // Start and end in seconds, as a pair that can be compared with std::make_pair.
        static std::pair<double, double> rangeOf (const daw::Clip& clip)
        {
            auto t = clip.getPosition().time;
            return { t.getStart().inSeconds(), t.getEnd().inSeconds() };
        }

        // Inserts an empty MIDI clip named "m" covering [start, end) with offset 0.
        static daw::Clip::Ptr addMidiClip (daw::AudioTrack& track, double start, double end)
        {
            return track.insertClipWithState ({}, "m", daw::TrackItem::Type::midi,
                                              { daw::TimeRange::between (start, end), 0.0 }, false, false);
        }
    };
}

TEST_F (ClipOperationsTest, AListenerMidiFileMakesOneClipPerTrackAfterTheFirstOnItsChannel)
{
    auto& track = listenerTrack (TrackKind::midi);
    addMidiClip (track, 100.0, 101.0);

    // Tick 1500 of the second file track, read as milliseconds, is 1.5 s after the clip start.
    auto file = fileOf ({ juce::MidiMessageSequence(), notesOn (3, { 0, 1500 }), notesOn (5, { 200 }) });
    ASSERT_TRUE (facade->insertListenerClip (TrackKind::midi, file, "take", 2.5));

    // The first file track is empty, so only the channel 3 and channel 5 tracks become clips.
    ASSERT_EQ (track.getNumClips(), 2);   // the clip that was there is gone

    // Both clips start at 6.5 s, which is 4 s past the 2.5 s asked for.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ (track.getClips()[i]->getPosition().getStart().inSeconds(), 6.5);
        EXPECT_EQ (track.getClips()[i]->getName(), "take");
    }

    juce::Array<int> channels;
    juce::Array<double> lengths;

    for (int i = 0; i < 2; ++i)
    {
        channels.add (midiClip (track, i)->getSequence().getMidiChannel().getChannelNumber());
        lengths.add (track.getClips()[i]->getPosition().getLength().inSeconds());
    }

    // Sorted before comparing, because the test does not rely on the order of the two clips.
    channels.sort();
    lengths.sort();
    EXPECT_EQ (channels, (juce::Array<int> { 3, 5 }));
    // Each length runs from the clip start to the last note-off. For channel 5 that is 200 + 100
    // ms = 0.3 s, and for channel 3 it is 1500 + 100 ms = 1.6 s.
    EXPECT_NEAR (lengths[0], 0.3, 1.0e-9);
    EXPECT_NEAR (lengths[1], 1.6, 1.0e-9);

    // On the click track every clip plays channel 10.
    ASSERT_TRUE (facade->insertListenerClip (TrackKind::click, file, "", 0.0));
    auto& click = listenerTrack (TrackKind::click);
    ASSERT_EQ (click.getNumClips(), 2);
    // The clips keep channel 10 even though the file's notes use channels 3 and 5.
    EXPECT_EQ (midiClip (click, 0)->getSequence().getMidiChannel().getChannelNumber(), 10);
    EXPECT_EQ (midiClip (click, 1)->getSequence().getMidiChannel().getChannelNumber(), 10);
}

TEST_F (ClipOperationsTest, AListenerMidiFileThatCannotBePlacedWholeLeavesTheTrackAlone)
{
    auto& track = listenerTrack (TrackKind::midi);
    addMidiClip (track, 100.0, 101.0);

    juce::MidiMessageSequence metaOnly;
    metaOnly.addEvent (juce::MidiMessage::textMetaEvent (3, "lyrics"), 10);

    // The third track holds only a meta event and so has no channel. The whole file is refused,
    // not only that track.
    EXPECT_FALSE (facade->insertListenerClip (TrackKind::midi, fileOf ({ {}, notesOn (3, { 0 }), metaOnly }), "", 0.0));
    // The same notes starting at 172796 s are refused as well.
    EXPECT_FALSE (facade->insertListenerClip (TrackKind::midi, fileOf ({ {}, notesOn (3, { 0 }) }), "", 172796.0));
    // A value outside the TrackKind cases is refused.
    EXPECT_FALSE (facade->insertListenerClip ((TrackKind) 7, fileOf ({ {}, notesOn (3, { 0 }) }), "", 0.0));
    // None of the three refusals removed the clip that was already there.
    EXPECT_EQ (track.getNumClips(), 1);

    // A file with only its first track empties the track and inserts nothing.
    EXPECT_TRUE (facade->insertListenerClip (TrackKind::midi, fileOf ({ notesOn (3, { 0 }) }), "", 0.0));
    EXPECT_EQ (track.getNumClips(), 0);
}

TEST_F (ClipOperationsTest, AListenerSequenceIsAddedWithoutClearingAndShiftedInPlace)
{
    auto& track = listenerTrack (TrackKind::midi);
    addMidiClip (track, 100.0, 101.0);

    auto sequence = notesOn (4, { 0.5 });
    // Unlike a file, a sequence leaves the existing clip in place.
    ASSERT_TRUE (facade->insertListenerClip (TrackKind::midi, sequence, "", 1.0));
    EXPECT_EQ (track.getNumClips(), 2);
    // The caller's sequence is shifted in place: 0.5 + 1.0 + 4 = 5.5.
    EXPECT_DOUBLE_EQ (sequence.getEventPointer (0)->message.getTimeStamp(), 5.5);

    juce::MidiMessageSequence noChannel;
    noChannel.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    // A sequence that holds only a tempo event has no channel and is refused without touching the
    // track.
    EXPECT_FALSE (facade->insertListenerClip (TrackKind::midi, noChannel, "", 0.0));
    EXPECT_EQ (track.getNumClips(), 2);
}

TEST_F (ClipOperationsTest, ListenerClipStatesReplaceWhatIsInTheirRangeAndNonClipsAreRefused)
{
    auto& track = listenerTrack (TrackKind::midi);
    addMidiClip (track, 5.0, 7.0);

    // A state whose type is not a clip type is refused.
    EXPECT_FALSE (facade->insertListenerClip (TrackKind::midi, juce::ValueTree ("TRACK"), "", 0.0, 10.0));
    EXPECT_EQ (track.getNumClips(), 1);

    juce::ValueTree state ("MIDICLIP");
    state.setProperty ("name", "kept?", nullptr);
    EXPECT_TRUE (facade->insertListenerClip (TrackKind::midi, state, "", 2.5, 1.0));

    // The clip that reached into the range is cut back.
    ASSERT_EQ (track.getNumClips(), 2);
    // The new clip asked for 2.5 s with length 1.0 lands at 6.5..7.5, so the old clip at 5..7 ends
    // at 6.5.
    EXPECT_EQ (rangeOf (*track.getClips()[0]), std::make_pair (5.0, 6.5));
    EXPECT_EQ (rangeOf (*track.getClips()[1]), std::make_pair (6.5, 7.5));
    // The empty name argument replaces the "name" property of the state.
    EXPECT_EQ (track.getClips()[1]->getName(), "");
}

TEST_F (ClipOperationsTest, ASongSequenceOnATrackWithoutChannelPlaysChannelOne)
{
    auto* track = facade->getTrackById (5);
    // Channel 0 on the track is the case that the log line below reports.
    setTrackMidiChannel (*track, 0);
    addMidiClip (*track, 4.0, 4.5);

    LogCapture log;
    auto sequence = notesOn (9, { 0.0 });
    EXPECT_TRUE (facade->insertSongClip (5, sequence, "", 0.0, false).wasOk());
    EXPECT_TRUE (log.getLines().contains ("Track " + track->getName() + " has midi channel 0"));
    ASSERT_EQ (track->getNumClips(), 2);   // kept: deleteExistingClips was off

    auto again = notesOn (9, { 0.0 });
    // With deleteExistingClips on, the earlier clips go, and on a channel-0 track the clip plays
    // channel 1 although the notes use channel 9.
    EXPECT_TRUE (facade->insertSongClip (5, again, "", 0.0, true).wasOk());
    ASSERT_EQ (track->getNumClips(), 1);
    EXPECT_EQ (midiClip (*track, 0)->getSequence().getMidiChannel().getChannelNumber(), 1);

    // A negative track id fails with the message "badTrack".
    EXPECT_EQ (facade->insertSongClip (-1, again, "", 0.0, true).getErrorMessage(), "badTrack");
}

TEST_F (ClipOperationsTest, FindingAClipLooksFromTheLastClipAndExcludesTheEnd)
{
    auto& track = *facade->getTrackById (0);
    auto first = addMidiClip (track, 4.0, 6.0);
    auto second = addMidiClip (track, 5.0, 7.0);

    // The start of a clip counts as inside it and the end does not. Where the two clips overlap,
    // at 5.5, the later-added clip is returned.
    EXPECT_EQ (findMidiClipAt (track, 3.99), nullptr);
    EXPECT_EQ (findMidiClipAt (track, 4.0), first.get());
    EXPECT_EQ (findMidiClipAt (track, 5.5), second.get());
    EXPECT_EQ (findMidiClipAt (track, 6.5), second.get());
    EXPECT_EQ (findMidiClipAt (track, 7.0), nullptr);
    // No wave clip is found on a track that holds only MIDI clips.
    EXPECT_EQ (findWaveClipAt (track, 5.0), nullptr);

    clearTrackClips (track);
    EXPECT_EQ (track.getNumClips(), 0);

    addMidiClip (*facade->getTrackById (1), 4.0, 5.0);
    addMidiClip (listenerTrack (TrackKind::midi), 4.0, 5.0);
    // Clearing every track of the song leaves the listener edit untouched. The listener edit has
    // its own clear call.
    clearAllTrackClips (facade->song());
    EXPECT_EQ (facade->getTrackById (1)->getNumClips(), 0);
    EXPECT_EQ (listenerTrack (TrackKind::midi).getNumClips(), 1);
    EXPECT_TRUE (facade->clearListenerClips());
    EXPECT_EQ (listenerTrack (TrackKind::midi).getNumClips(), 0);
}

TEST_F (ClipOperationsTest, AudioFilesBecomeWaveClipsOrAreRefusedWithALogLine)
{
    auto folder = scratchFolder();
    auto wav = folder.getChildFile ("tone.wav");
    {
        juce::WavAudioFormat format;
        auto stream = wav.createOutputStream();
        // The writer takes ownership of the stream when it is created, hence the release. The
        // block ends the writer, so the file is complete before it is read.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
        stream.release();
        // 24000 silent samples at 48 kHz, which is 0.5 s of audio.
        juce::AudioBuffer<float> buffer (1, 24000);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 24000);
    }
    auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio");

    auto& track = *facade->getTrackById (1000);
    LogCapture log;
    // A text file with a .wav name is refused with a log line naming the file.
    EXPECT_EQ (insertAudioFileClip (track, text, 4.0), nullptr);
    EXPECT_TRUE (log.getLines().contains ("Not a valid audio file: notes.wav"));

    auto clip = insertAudioFileClip (track, wav, 4.0);
    ASSERT_NE (clip, nullptr);
    // The clip is named after the file without its extension, and it spans the file's 0.5 s from
    // 4.0 s.
    EXPECT_EQ (clip->getName(), "tone");
    EXPECT_EQ (rangeOf (*clip), std::make_pair (4.0, 4.5));
    EXPECT_EQ (findWaveClipAt (track, 4.2), clip.get());

    // A region 0.2 s long placed at 10.0 s, starting 0.1 s into the file.
    auto region = insertAudioFileRegion (track, wav, 10.0, 0.2, 0.1);
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (rangeOf (*region), std::make_pair (10.0, 10.2));
    EXPECT_DOUBLE_EQ (region->getPosition().offset, 0.1);

    EXPECT_TRUE (facade->insertListenerClip (TrackKind::audio, wav, "named", 0.0));
    EXPECT_EQ (listenerTrack (TrackKind::audio).getClips()[0]->getName(), "named");
    // On the listener audio track an unreadable file is refused as well.
    EXPECT_FALSE (facade->insertListenerClip (TrackKind::audio, text, "", 0.0));
}

TEST_F (ClipOperationsTest, EditSetupHelpers)
{
    // Asking for track index 40 creates tracks up to it, which gives 41 audio tracks.
    auto* track = ensureAudioTrack (facade->song(), 40);
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (daw::getAudioTracks (facade->song()).size(), 41);
    // An index that already exists returns that track, here the same track as synth track 1. A
    // negative index gives null.
    EXPECT_EQ (ensureAudioTrack (facade->song(), 2), facade->getSynthTrack (1));
    EXPECT_EQ (ensureAudioTrack (facade->song(), -1), nullptr);

    // The temporary project file is created in the engine's temp directory.
    auto project = openTemporaryProject (facade->getEngine());
    EXPECT_EQ (project.getFileName(), "temp_project.tracktion");
    EXPECT_TRUE (project.existsAsFile());
    EXPECT_EQ (project.getParentDirectory(), facade->getEngine().getTemporaryFileManager().getTempDirectory());
}
