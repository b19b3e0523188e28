/*
 * Tests the listener and song recording commands of the facade and the reply helpers behind them:
 * pre-roll limits, the JSON reply text, refusals while a context plays or records, punch ranges
 * and transport positions, the lastRecording each command leaves, and which notes a song MIDI take
 * keeps. SetUp puts both edits at 120 bpm, so one beat is 0.5 s, and clears the facade's events.
 * Each accepted recording ends with stopAndDiscard before the next case, because a record request
 * on a transport that is still recording is refused.
 */
#include "FacadeFixture.h"

#include "engine/clips/ClipLookup.h"
#include "engine/recording/RecordingReplies.h"
#include "engine/recording/TrackInputs.h"

#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/TransportControl.h"
#include "daw/playback/WaveInputDeviceInstance.h"

using namespace facadetests;

namespace
{
    struct RecordingTest : public FacadeFixture
    {
        void SetUp() override
        {
            openTestDevice();
            // At 120 bpm, beats (8) comes to 4 s, which the pre-roll cases below depend on.
            facade->song().tempoSequence.getTempo (0)->setBpm (120.0);
            facade->listener().tempoSequence.getTempo (0)->setBpm (120.0);
            facade->events.clear();
        }

        daw::TransportControl& song()           { return facade->song().getTransport(); }
        daw::TransportControl& listener()       { return facade->listener().getTransport(); }
        daw::AudioTrack& listenerAudio()        { return *facade->getListenerTrack (TrackKind::audio); }
        daw::AudioTrack& listenerMidi()         { return *facade->getListenerTrack (TrackKind::midi); }

        /** Ends whatever records, throwing the take away, and lets the change callbacks run. */
        void stopAndDiscard()
        {
            facade->stopPlayback (true);
            pump();
        }

        void putClipOn (daw::AudioTrack& track)
        {
            // An "old" MIDI clip at 4–6 s shows whether a record command cleared the track's
            // clips.
            track.insertClipWithState ({}, "old", daw::TrackItem::Type::midi,
                                       { daw::TimeRange::between (4.0, 6.0), 0.0 }, false, false);
        }

        static constexpr int rate = 48000;
    };

    Position seconds (double v)     { return { v, TimeUnit::seconds }; }
    Position beats (double v)       { return { v, TimeUnit::beats }; }

    // This builds the exact error reply, spacing included, because replies are compared as whole
    // strings.
    std::string error (const char* code)
    {
        return std::string ("{\"result\": \"error\", \"error\":\"") + code + "\"}";
    }
}

TEST (RecordingReplies, PrerollLimitsAndTheReplyText)
{
    // The refusal's text as a reply carries it; empty for an accepted pre-roll.
    auto prerollRefusal = [] (double seconds)
    {
        // The check returns an error code only outside 0–4 s inclusive: 4.001 is too large and any
        // negative value is too small.
        const auto code = checkListenerPreroll (seconds);
        return code.has_value() ? std::string (errorText (*code)) : std::string();
    };

    EXPECT_EQ (prerollRefusal (0.0), "");
    EXPECT_EQ (prerollRefusal (4.0), "");
    EXPECT_EQ (prerollRefusal (4.001), "tooLargePreroll");
    EXPECT_EQ (prerollRefusal (-0.5), "tooSmallPreroll");

    // Backslashes in paths are escaped as JSON, startOffset prints with six decimals, and an empty
    // path still gives one entry in the files list.
    EXPECT_EQ (listenerRecordReply ({ "/a/x.wav", "C:\\b\\y.wav" }, 0.5),
               "{\"result\": \"ok\",\"files\": [\"/a/x.wav\",\"C:\\\\b\\\\y.wav\"],\"startOffset\":0.500000}");
    EXPECT_EQ (listenerRecordReply ({ "" }, 0.0), "{\"result\": \"ok\",\"files\": [\"\"],\"startOffset\":0.000000}");
}

TEST_F (RecordingTest, ListenerPrerollsAreCheckedAndSetTheTransportAndPunchRange)
{
    struct Case
    {
        Position preroll;
        const char* refusal;          // null when accepted
        double position;              // where the transport stands once recording
        bool punch;
        double startOffset;
    };

    // A zero pre-roll records without punch, with the transport at 4.0 and offset 0. Any accepted
    // non-zero pre-roll sets punch and an offset of 0.5, and a beat pre-roll counts the same as
    // its length in seconds.
    const Case cases[] = {
        { seconds (0.0),   nullptr, 4.0, false, 0.0 },
        { seconds (2.0),   nullptr, 2.0, true, 0.5 },    // the take starts half a second before the punch-in
        { seconds (4.0),   nullptr, -0.2, true, 0.5 },
        { beats (8.0),     nullptr, -0.2, true, 0.5 },   // 8 beats at 120 bpm are 4 s
        { seconds (4.001), "tooLargePreroll", 0, false, 0 },
        { seconds (-0.5),  "tooSmallPreroll", 0, false, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.preroll.toString());
        putClipOn (listenerMidi());
        LogCapture log;
        const auto reply = facade->listenerRecord (c.preroll);

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (reply, error (c.refusal));
            EXPECT_FALSE (listener().isRecording());
            EXPECT_EQ (listenerMidi().getNumClips(), 1);   // nothing is cleared by a refusal
            // The clip is cleared by hand so the next case starts empty; accepted cases rely on
            // listenerRecord clearing it themselves.
            clearTrackClips (listenerMidi());
            continue;
        }

        ASSERT_TRUE (listener().isRecording());
        EXPECT_EQ (listenerMidi().getNumClips(), 0);
        EXPECT_EQ (facade->listener().getRecordingPunchInOut(), c.punch);

        if (c.punch)
        {
            EXPECT_DOUBLE_EQ (listener().getLoopRange().start, 4.0);
            EXPECT_DOUBLE_EQ (listener().getLoopRange().end, 10000.0);
        }

        EXPECT_NEAR (listener().position.get(), c.position, 1.0e-9);

        std::vector<juce::String> files;

        // Every instance on the listener audio track is cast to a wave input. The reply must list
        // their recording files in this order, and the last one is the file kept in lastRecording.
        for (auto* instance : getTrackInputDeviceInstances (listenerAudio(), facade->listener()))
            files.push_back (dynamic_cast<daw::WaveInputDeviceInstance*> (instance)->getRecordingFile().getFullPathName());

        ASSERT_EQ (files.size(), 2u);
        EXPECT_EQ (reply, listenerRecordReply (files, c.startOffset));
        EXPECT_TRUE (log.getLines().contains ("listenerRecord result: " + juce::String (reply)));

        const auto& last = facade->listener().lastRecording;
        // A listener take is kept as kind 1 with track id -1, while a song MIDI take below uses
        // kind 2 and the real track id.
        EXPECT_EQ (last.trackId, -1);
        EXPECT_EQ (last.track, &listenerAudio());
        EXPECT_EQ (last.kind, 1);
        EXPECT_EQ (last.file.getFullPathName(), files.back());

        stopAndDiscard();
    }
}

TEST_F (RecordingTest, ListenerTakesGoIntoTheDataFolderWithTheTakeNames)
{
    const auto reply = facade->listenerRecord (seconds (0.0));
    ASSERT_TRUE (listener().isRecording());
    const auto file = facade->listener().lastRecording.file;
    // Takes are written beside the edit file, under names that start with the track name.
    EXPECT_EQ (file.getParentDirectory(), facade->listener().getEditFile().getParentDirectory());
    EXPECT_TRUE (file.getFileName().startsWith ("_Listener Audio_Take_")) << file.getFileName();
    EXPECT_NE (reply.find (file.getFileName().toStdString()), std::string::npos);
    stopAndDiscard();
}

TEST_F (RecordingTest, RecordingWhileAContextPlaysOrRecordsIsRefused)
{
    // The pump lets the play state be reported before the record requests are made.
    facade->songPlay (seconds (0.0), seconds (10.0), false);
    pump();
    EXPECT_EQ (facade->listenerRecord (seconds (0.0)), error ("alreadyPlaying"));
    EXPECT_EQ (facade->songRecordMidi (0, beats (0), beats (8), beats (0)), error ("alreadyPlaying"));
    facade->stopPlayback (false);
    pump();

    // The transport itself is asked again on the message thread: a play that the change callback
    // has not reported yet is caught there.
    facade->listenerPlay (seconds (0.0), seconds (10.0), false);
    EXPECT_FALSE (facade->listener().playing.load());
    EXPECT_EQ (facade->listenerRecord (seconds (0.0)), error ("alreadyPlaying"));
    facade->stopPlayback (false);
    pump();

    // Once the listener records, a second listener request and a song request are both refused as
    // alreadyRecording.
    ASSERT_NE (facade->listenerRecord (seconds (0.0)).find ("\"ok\""), std::string::npos);
    EXPECT_EQ (facade->listenerRecord (seconds (0.0)), error ("alreadyRecording"));
    pump();
    EXPECT_EQ (facade->songRecordMidi (0, beats (0), beats (8), beats (0)), error ("alreadyRecording"));
    stopAndDiscard();
}

TEST_F (RecordingTest, WithoutAPlaybackContextTheListenerHasNoInput)
{
    // With its playback context paused, the listener is refused as noInput, and its clip is left
    // in place.
    facade->pauseContext (ContextIds::listener);
    putClipOn (listenerAudio());
    EXPECT_EQ (facade->listenerRecord (seconds (1.0)), error ("noInput"));
    EXPECT_EQ (listenerAudio().getNumClips(), 1);
}

TEST_F (RecordingTest, SongMidiRangesPrerollsAndRefusals)
{
    struct Case
    {
        TrackId track;
        Position start, end, preroll;
        const char* refusal;
        double punchStart, punchEnd, position;
    };

    // Song times carry a lead-in of 8 beats, which is 4 s at 120 bpm. Beats 4–12 become a punch of
    // 6–10 s, seconds 1–2 become 5–6 s, and a pre-roll of one beat starts the transport at 6.5.
    // Empty or reversed ranges and unknown track ids, including the all-tracks id, are refused.
    const Case cases[] = {
        { 0, beats (4), beats (12), beats (0), nullptr, 6.0, 10.0, 6.0 },
        { 0, beats (4), beats (12), beats (1), nullptr, 6.0, 10.0, 6.5 },    // the pre-roll comes after the start
        { 0, beats (4), beats (12), beats (-2), nullptr, 6.0, 10.0, 6.0 },   // a negative pre-roll is none
        { 1000, seconds (1), seconds (2), beats (0), nullptr, 5.0, 6.0, 5.0 },
        { 0, beats (0), beats (0), beats (0), "endBeforeStart", 0, 0, 0 },
        { 0, beats (8), beats (4), beats (0), "endBeforeStart", 0, 0, 0 },
        { 99, beats (0), beats (8), beats (0), "badTrack", 0, 0, 0 },
        { TrackIds::all, beats (0), beats (8), beats (0), "badTrack", 0, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.track) + " " + c.start.toString() + " " + c.end.toString() + " " + c.preroll.toString());
        const auto reply = facade->songRecordMidi (c.track, c.start, c.end, c.preroll);

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (reply, error (c.refusal));
            EXPECT_FALSE (song().isRecording());
            continue;
        }

        EXPECT_EQ (reply, "{\"result\": \"ok\"}");
        ASSERT_TRUE (song().isRecording());
        EXPECT_TRUE (facade->song().getRecordingPunchInOut());
        EXPECT_DOUBLE_EQ (song().getLoopRange().start, c.punchStart);
        EXPECT_DOUBLE_EQ (song().getLoopRange().end, c.punchEnd);
        EXPECT_DOUBLE_EQ (song().getTimeWhenStarted(), c.position);

        auto* track = facade->getTrackById (c.track);
        // Recording arms input 0 of the target track and turns its monitoring on.
        EXPECT_TRUE (isTrackArmed (*track, 0));
        EXPECT_TRUE (isTrackMonitoringInput (*track, 0));

        const auto& last = facade->song().lastRecording;
        EXPECT_EQ (last.trackId, c.track);
        EXPECT_EQ (last.track, track);
        EXPECT_EQ (last.kind, 2);
        EXPECT_DOUBLE_EQ (last.start, c.punchStart);
        EXPECT_DOUBLE_EQ (last.end, c.punchEnd);
        EXPECT_DOUBLE_EQ (last.transportStart, c.position);
        // A song MIDI take records no file.
        EXPECT_EQ (last.file, juce::File());

        stopAndDiscard();
    }
}

TEST_F (RecordingTest, WithoutTheVirtualInputInTheSongNoTrackIsFed)
{
    // Without the virtual input no song track is fed, so the request is refused as noInput and
    // nothing records.
    facade->forgetVirtualInput();
    EXPECT_EQ (facade->songRecordMidi (3, beats (0), beats (8), beats (0)), error ("noInput"));
    EXPECT_FALSE (song().isRecording());
}

TEST_F (RecordingTest, SongMidiKeepsOnlyTheNotesPlayedInsideThePunchRange)
{
    auto* track = facade->getTrackById (0);
    // Blocks run faster than real time here, and injected notes are placed by the clock, so their
    // beats are only checked to a few hundredths.
    ASSERT_EQ (facade->songRecordMidi (0, beats (2), beats (6), beats (0)), "{\"result\": \"ok\"}");   // 5 s to 7 s

    // now follows transport time in seconds, starting at the punch-in of 5 s.
    double now = 5.0;

    // Each call runs blocks up to the note's start, sends note-on, runs the note's length and
    // sends note-off. For 60 from 5.5 to 6.0, that is 24000 samples, then 24000 more.
    const auto note = [this, &now] (int pitch, double from, double to)
    {
        run ((int) std::llround ((from - now) * rate));
        now = to;
        facade->injectMidi (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), false);
        run ((int) std::llround ((to - from) * rate));
        facade->injectMidi (juce::MidiMessage::noteOff (1, pitch), false);
    };

    // The pump lets the start of recording be handled before any note is played.
    pump();
    note (60, 5.5, 6.0);   // beats 3 to 4
    note (62, 6.25, 6.5);  // beats 4.5 to 5
    // This note starts after the 7 s punch-out, so the take keeps only two notes.
    note (64, 7.5, 7.75);  // after the punch range
    facade->stopPlayback (false);
    pump();

    auto* clip = findMidiClipAt (*track, 5.0);
    ASSERT_NE (clip, nullptr);
    auto& notes = clip->getSequence().getNotes();
    ASSERT_EQ (notes.size(), 2);
    // The song time of the clip's beat 0 is its start less its offset. Converted to beats and
    // added to a note's beat, it gives the song beat, which the checks below compare after
    // removing the lead-in.
    const auto sourceStart = clip->getPosition().getStart().inSeconds() - clip->getPosition().getOffset();
    const double clipStartBeats = facade->song().tempoSequence.toBeats (daw::TimePosition::fromSeconds (sourceStart)).inBeats();
    EXPECT_NEAR (notes[0]->getStartBeat().inBeats() + clipStartBeats - 8.0, 3.0, 0.05);   // less the lead-in of 8 beats
    EXPECT_EQ (notes[0]->getNoteNumber(), 60);
    EXPECT_NEAR (notes[1]->getStartBeat().inBeats() + clipStartBeats - 8.0, 4.5, 0.05);
    EXPECT_EQ (notes[1]->getNoteNumber(), 62);
}
