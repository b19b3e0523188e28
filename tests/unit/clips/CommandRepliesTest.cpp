/*
 * Sends requests to the engine and compares the full JSON reply text with an expected string. Many
 * of these requests are malformed or point to bad files, tracks or MIDI data. Before sending, each
 * case swaps placeholders in both its request and its expected reply for the scratch folder path
 * and for prepared MIDI byte strings. Around every case marked as changing nothing, a snapshot of
 * the clips and tempo sequences of both the song and the listener is taken before and after, and
 * the two must match. After the table of cases, each test looks at the tracks the accepted cases
 * changed, and some look at captured log lines.
 */
#include "ClipsFixture.h"
#include "TestFiles.h"

#include "support/LogCapture.h"

#include "engine/layout/TrackProperties.h"

#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

using namespace clipstests;

namespace
{
    // Replies are compared as exact strings, so the spacing after "result": is part of what is
    // expected.
    const std::string ok = R"({"result": "ok"})";

    // For example, error ("badMidiData") yields {"result": "error", "error":"badMidiData"}.
    std::string error (const std::string& code)      { return R"({"result": "error", "error":")" + code + "\"}"; }
    std::string badParam (const std::string& param, const std::string& value, const std::string& details)
    {
        // The value is inserted as raw JSON, so callers pass it already quoted, for example
        // "relative.wav" with its quotes.
        return R"({"result": "error", "error":"badParam", "param":")" + param + R"(","value":)" + value
                 + R"(,"details":")" + details + "\"}";
    }

    struct ReplyCase
    {
        std::string request;
        std::string reply;
        // A case that is expected to leave both edits untouched keeps the default true. Accepted
        // inserts set it to false so the snapshot comparison is skipped.
        bool changesNothing = true;
    };

    struct CommandRepliesTest : public ClipsFixture
    {
        CommandRepliesTest() : files (scratchFolder().getChildFile ("bad"))
        {
            good = writeSineWav (files.folder.getChildFile ("good.wav"), 0.25f, 1.0);
        }

        /** Everything a refused request must leave as it was. */
        juce::String snapshot()
        {
            // The tempo states are included because setSongTempo and setListenerTempo must also
            // leave nothing changed when they are refused.
            return clipStates (song()) + clipStates (listener()) + song().tempoSequence.getState().toXmlString()
                 + listener().tempoSequence.getState().toXmlString();
        }

        /** The request with $DIR, $GOODWAV and the MIDI names replaced. */
        std::string expand (std::string text)
        {
            // Each placeholder in this table is replaced by the value beside it, in table order.
            const std::pair<std::string, std::string> names[] =
            {
                { "$DIR", files.folder.getFullPathName().toStdString() },
                { "$GOODMIDI", midibytes::goodFile() },
                { "$BADHEADER", midibytes::badHeader() },
                { "$RUNNING", midibytes::runningStatusAcrossTracks() },
                { "$TRUNCATED", midibytes::truncatedEvent() },
                { "$MISSINGTRACK", midibytes::missingTrack() },
                { "$NOTRACKS", midibytes::noTracks() },
                { "$SINGLE", midibytes::singleTrack() },
                { "$ZERODIVISION", midibytes::zeroDivision() },
            };

            // The search starts again from the beginning after each replacement, so every
            // occurrence of a name is replaced.
            for (auto& [name, value] : names)
                for (auto pos = text.find (name); pos != std::string::npos; pos = text.find (name))
                    text.replace (pos, name.size(), value);

            return text;
        }

        void check (const std::vector<ReplyCase>& cases)
        {
            for (auto& c : cases)
            {
                const auto request = expand (c.request);
                // Some expected replies repeat the path that was sent, so they need the same
                // expansion as the request.
                const auto reply = expand (c.reply);
                // The snapshot is taken before sending, so the state after the reply can be
                // compared with it.
                const auto before = snapshot();

                // The unexpanded request is streamed into the failure message, which keeps the
                // failing case readable.
                EXPECT_EQ (send (request), reply) << c.request;

                if (c.changesNothing)
                    EXPECT_EQ (snapshot(), before) << c.request;
            }
        }

        BadAudioFiles files;
        juce::File good;
    };
}

TEST_F (CommandRepliesTest, ClearingClips)
{
    LogCapture quiet;
    // A missing track, a word that is not a track name and a negative number each give badTrack
    // with the value repeated back (null when it is missing). Track 26 and "a4" get a different
    // reply, unknownError.
    check ({
        { R"({"cmd":"clearSongClips"})", R"({"result": "error", "error":"badTrack","track":null})" },
        { R"({"cmd":"clearSongClips","track":"x"})", R"({"result": "error", "error":"badTrack","track":"x"})" },
        { R"({"cmd":"clearSongClips","track":-1})", R"({"result": "error", "error":"badTrack","track":-1})" },
        { R"({"cmd":"clearSongClips","track":26})", error ("unknownError") },
        { R"({"cmd":"clearSongClips","track":"a4"})", error ("unknownError") },
        { R"({"cmd":"clearSongClips","track":"b0"})", ok },
        { R"({"cmd":"clearSongClips","track":"click"})", ok },
        { R"({"cmd":"clearSongClips","track":"all"})", ok },
        { R"({"cmd":"clearListenerClips"})", ok },
    });
}

TEST_F (CommandRepliesTest, InsertingIntoTheListener)
{
    LogCapture quiet;
    // The second case shows that parameters of the wrong type count as missing, just like the
    // first case where they are absent.
    check ({
        { R"({"cmd":"insertListenerClip"})", R"({"result": "error", "error":"missingParam","param":"clip, midi or audioFile"})" },
        { R"({"cmd":"insertListenerClip","clip":5,"midi":null,"audioFile":true})", R"({"result": "error", "error":"missingParam","param":"clip, midi or audioFile"})" },
        { R"({"cmd":"insertListenerClip","clip":"MIDICLIP length=2"})", error ("invalidClip") },
        { R"({"cmd":"insertListenerClip","clip":"not xml at all"})", error ("invalidClip") },
        { R"({"cmd":"insertListenerClip","clip":"<MIDICLIP/>"})", error ("unspecifiedClipLength") },
        { R"({"cmd":"insertListenerClip","clip":"<MIDICLIP/>","length":"2"})", error ("unspecifiedClipLength") },
        { R"({"cmd":"insertListenerClip","clip":"<MIDICLIP/>","length":2,"track":"drums"})", R"({"result": "error", "error":"badParam", "param":"track","value":"drums"})" },
        { R"({"cmd":"insertListenerClip","clip":"<NOTACLIP length=\"2\"/>"})", error ("unknownError") },
        { R"({"cmd":"insertListenerClip","clip":"<MIDICLIP length=\"2\"/>","pos":200000})", error ("unknownError") },
        { R"({"cmd":"insertListenerClip","midi":"not Base64 at all!"})", error ("badMidiData") },
        { R"({"cmd":"insertListenerClip","midi":"$BADHEADER"})", error ("badMidiData") },
        { R"({"cmd":"insertListenerClip","midi":"$RUNNING"})", error ("badMidiData") },
        { R"({"cmd":"insertListenerClip","midi":"$GOODMIDI","track":5})", R"({"result": "error", "error":"badParam", "param":"track","value":5})" },
        { R"({"cmd":"insertListenerClip","audioFile":"relative.wav"})", badParam ("audioFile", R"("relative.wav")", "notAnAbsolutePath") },
        { R"({"cmd":"insertListenerClip","audioFile":"$DIR/none.wav"})", badParam ("audioFile", R"("$DIR/none.wav")", "fileDoesNotExist") },
        { R"({"cmd":"insertListenerClip","audioFile":"$DIR/folder.wav"})", badParam ("audioFile", R"("$DIR/folder.wav")", "fileDoesNotExist") },
        { R"({"cmd":"insertListenerClip","audioFile":"$DIR/empty.wav"})", error ("unknownError") },
        { R"({"cmd":"insertListenerClip","audioFile":"$DIR/text.wav"})", error ("unknownError") },
        { R"({"cmd":"insertListenerClip","audioFile":"$DIR/header.wav"})", error ("unknownError") },
        { R"({"cmd":"insertListenerClip","clip":"<MIDICLIP length=\"2\"/>","track":"click"})", ok, false },
        { R"({"cmd":"insertListenerClip","midi":"$GOODMIDI","audioFile":"$DIR/good.wav","pos":1})", ok, false },
    });

    // After the table, the "click" case has left one clip on the click track, and the combined
    // MIDI and audio request has left one clip on each of the MIDI and audio tracks.
    EXPECT_EQ (facade->getListenerTrack (TrackKind::click)->getNumClips(), 1);
    EXPECT_EQ (facade->getListenerTrack (TrackKind::midi)->getNumClips(), 1);
    ASSERT_EQ (facade->getListenerTrack (TrackKind::audio)->getNumClips(), 1);
    auto* audioClip = facade->getListenerTrack (TrackKind::audio)->getClips()[0];
    EXPECT_EQ (audioClip->getName(), "good");
    // Position 1 lands at 5 s, and position 3 lands at 7 s below. Both are 4 s later than the
    // requested position.
    EXPECT_DOUBLE_EQ (audioClip->getPosition().getStart().inSeconds(), 5.0);
    EXPECT_NEAR (audioClip->getPosition().getLength().inSeconds(), 1.0, 1.0e-6);

    // A content step that worked stays done when the audio step is refused.
    check ({ { R"({"cmd":"insertListenerClip","midi":"$GOODMIDI","audioFile":"$DIR/text.wav","pos":3})", error ("unknownError"), false } });
    EXPECT_DOUBLE_EQ (facade->getListenerTrack (TrackKind::midi)->getClips()[0]->getPosition().getStart().inSeconds(), 7.0);
}

TEST_F (CommandRepliesTest, InsertingIntoTheSong)
{
    LogCapture quiet;
    // An empty request reports "midi" as missing. The audio path is checked before the track: a
    // relative path on a9 gives badParam, while a good file on a9 gives badTrack. A track name
    // that differs only in case ("A2") repeats the track back in its reply.
    check ({
        { R"({"cmd":"insertSongClip"})", R"({"result": "error", "error":"missingParam","param":"midi"})" },
        { R"({"cmd":"insertSongClip","audioFile":"$DIR/good.wav","track":"all"})", R"({"result": "error", "error":"badTrack","track":"all"})" },
        { R"({"cmd":"insertSongClip","audioFile":"relative.wav","track":"a9"})", badParam ("audioFile", R"("relative.wav")", "notAnAbsolutePath") },
        { R"({"cmd":"insertSongClip","audioFile":"$DIR/good.wav","track":"a9"})", error ("badTrack") },
        { R"({"cmd":"insertSongClip","audioFile":"$DIR/none.wav","track":"a0"})", badParam ("audioFile", R"("$DIR/none.wav")", "fileDoesNotExist") },
        { R"({"cmd":"insertSongClip","audioFile":"$DIR/folder.wav","track":"a0"})", badParam ("audioFile", R"("$DIR/folder.wav")", "fileDoesNotExist") },
        { R"({"cmd":"insertSongClip","audioFile":"$DIR/empty.wav","track":"a0"})", error ("couldNotLoadAudioFile") },
        { R"({"cmd":"insertSongClip","audioFile":"$DIR/text.wav","track":"a0"})", error ("couldNotLoadAudioFile") },
        { R"({"cmd":"insertSongClip","audioFile":"$DIR/header.wav","track":"a0"})", error ("couldNotLoadAudioFile") },
        { R"({"cmd":"insertSongClip","clip":"<MIDICLIP length=\"2\"/>","track":"b3"})", error ("badTrack") },
        { R"({"cmd":"insertSongClip","clip":"<MIDICLIP length=\"2\"/>"})", R"({"result": "error", "error":"badTrack","track":null})" },
        { R"({"cmd":"insertSongClip","clip":"MIDICLIP length=2","track":0})", error ("invalidClip") },
        { R"({"cmd":"insertSongClip","clip":"<MIDICLIP start=\"1\"/>","track":0})", error ("unspecifiedClipLength") },
        { R"({"cmd":"insertSongClip","clip":"<TRACK length=\"2\"/>","track":0})", error ("couldNotInsertClip") },
        { R"({"cmd":"insertSongClip","clip":"<MIDICLIP length=\"2\"/>","track":0,"pos":172796})", error ("couldNotInsertClip") },
        { R"({"cmd":"insertSongClip","midi":5,"track":0})", R"({"result": "error", "error":"missingParam","param":"midi"})" },
        { R"({"cmd":"insertSongClip","midi":"$GOODMIDI","track":"a7"})", error ("badTrack") },
        { R"({"cmd":"insertSongClip","midi":"$GOODMIDI","track":"A2"})", R"({"result": "error", "error":"badTrack","track":"A2"})" },
        { R"({"cmd":"insertSongClip","midi":"","track":0})", error ("badMidiData") },
        { R"({"cmd":"insertSongClip","midi":"not Base64 at all!","track":0})", error ("badMidiData") },
        { R"({"cmd":"insertSongClip","midi":"$BADHEADER","track":0})", error ("badMidiData") },
        { R"({"cmd":"insertSongClip","midi":"$RUNNING","track":0})", error ("badMidiData") },
        { R"({"cmd":"insertSongClip","midi":"$TRUNCATED","track":0})", error ("badMidiData") },
        { R"({"cmd":"insertSongClip","midi":"$MISSINGTRACK","track":0})", error ("badMidiData") },
        { R"({"cmd":"insertSongClip","midi":"$NOTRACKS","track":0})", error ("badMidiData") },
        { R"({"cmd":"insertSongClip","midi":"$ZERODIVISION","track":0})", error ("badMidiData") },
        { R"({"cmd":"insertSongClip","midi":"$GOODMIDI","track":0,"unit":"bars"})", error ("badUnit") },
        { R"({"cmd":"insertSongClip","midi":"$GOODMIDI","track":0,"unit":false})", error ("badUnit") },
        { R"({"cmd":"insertSongClip","midi":"$GOODMIDI","track":0,"pos":172796})", error ("couldNotInsertClip") },
        { R"({"cmd":"insertSongClip","audioFile":"$DIR/good.wav","clip":"<MIDICLIP length=\"2\"/>","track":"a1","name":"take"})", ok, false },
        { R"({"cmd":"insertSongClip","clip":"<MIDICLIP length=\"2\" start=\"3\" name=\"x\"/>","track":1})", ok, false },
        { R"({"cmd":"insertSongClip","midi":"$SINGLE","track":2,"pos":1,"unit":"ms"})", ok, false },
        { R"({"cmd":"loadAudioFile","audioFile":"$DIR/good.wav"})", ok },
    });

    // This track is the one that took the "a1" case. The tests reach track a0 through id 1000 in
    // the same way.
    auto* audioTrack = facade->getTrackById (1001);
    ASSERT_EQ (audioTrack->getNumClips(), 1);
    EXPECT_EQ (audioTrack->getClips()[0]->getName(), "take");
    // The "a1" case sent both an audio file and a clip. The clip now on the track carries the
    // request's name "take" and proxyAllowed set to false.
    EXPECT_FALSE ((bool) audioTrack->getClips()[0]->state.getProperty ("proxyAllowed"));

    // The clip state's own start places it; the name is the request's (none).
    auto* stateClip = facade->getTrackById (1)->getClips()[0];
    // This clip has the same 4 s offset as the listener inserts: the state's start of 3 lands at 7
    // s.
    EXPECT_DOUBLE_EQ (stateClip->getPosition().getStart().inSeconds(), 7.0);
    EXPECT_EQ (stateClip->getName(), "");

    // A type 0 file inserts its only track; ticks read as milliseconds: 480 ticks are 0.48 s.
    auto* single = dynamic_cast<daw::MidiClip*> (facade->getTrackById (2)->getClips()[0]);
    ASSERT_NE (single, nullptr);
    EXPECT_NEAR (single->getPosition().getLength().inSeconds(), 0.48, 1.0e-9);
    EXPECT_EQ (single->getSequence().getNumNotes(), 1);
    // The inserted sequence takes its MIDI channel from the track it went to.
    EXPECT_EQ (single->getSequence().getMidiChannel().getChannelNumber(), getTrackMidiChannel (facade->getTrackById (2)));
}

// A WAV whose data chunk promises more frames than the file holds must not become a clip as long as
// its header says.
TEST_F (CommandRepliesTest, ATruncatedWavePlaysWhatItHoldsOrIsRefused)
{
    LogCapture quiet;
    const auto reply = send (expand (R"({"cmd":"insertSongClip","audioFile":"$DIR/truncated.wav","track":"a0"})"));
    auto* track = facade->getTrackById (1000);

    // Either outcome passes. What is checked is that an accepted file is no longer than the data
    // it really holds, and that a refused file leaves the track empty.
    if (reply == ok)
    {
        // Only the tenth of a second that is there may become a clip.
        ASSERT_EQ (track->getNumClips(), 1);
        // The small tolerance lets rounding of the length pass at exactly 0.1 s.
        EXPECT_LE (track->getClips()[0]->getPosition().getLength().inSeconds(), 0.1 + 1.0e-6);
    }
    else
    {
        EXPECT_EQ (reply, error ("couldNotLoadAudioFile"));
        EXPECT_EQ (track->getNumClips(), 0);
    }
}

TEST_F (CommandRepliesTest, TempoAndSettings)
{
    LogCapture log;
    // A bpm given as a string is reported as missing. Program 128 and -1 are refused. The accepted
    // updateSongTrack cases show that values of the wrong type pass without an error. The checks
    // after the table show that out-of-range effect values are clamped.
    check ({
        { R"({"cmd":"setSongTempo"})", R"({"result": "error", "error":"missingParam","param":"xml"})" },
        { R"({"cmd":"setSongTempo","xml":"TEMPOSEQUENCE"})", error ("invalidTempoSequence") },
        { R"({"cmd":"setSongTempo","xml":"<MIDICLIP/>"})", error ("invalidTempoSequence") },
        { R"({"cmd":"setListenerTempo"})", R"({"result": "error", "error":"missingParam","param":"bpm"})" },
        { R"({"cmd":"setListenerTempo","bpm":"90"})", R"({"result": "error", "error":"missingParam","param":"bpm"})" },
        { R"({"cmd":"updateSongTrack","track":"all","volume":0.5})", R"({"result": "error", "error":"badTrack","track":"all"})" },
        { R"({"cmd":"updateSongTrack","track":26,"mute":true})", error ("badTrack") },
        { R"({"cmd":"updateSongTrack","track":0,"program":128})", error ("badProgram") },
        { R"({"cmd":"updateSongTrack","track":0,"program":-1})", error ("badProgram") },
        { R"({"cmd":"updateSongTrack","track":0,"a":399.9})", error ("badA") },
        { R"({"cmd":"updateSongTrack","track":0,"a":500.1})", error ("badA") },
        { R"({"cmd":"updateSongTrack","track":0,"mode":"drums"})", error ("badMode") },
        { R"({"cmd":"setSongTempo","xml":"<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"90\" curve=\"1\"/></TEMPOSEQUENCE>"})", ok, false },
        { R"({"cmd":"setListenerTempo","bpm":90})", ok, false },
        { R"({"cmd":"updateSongTrack","track":0,"program":5.0,"a":"x","mode":3,"mute":1,"color":7})", ok },
        { R"({"cmd":"updateSongTrack","track":"a0","program":300,"a":1,"mode":"normal"})", ok },
        { R"({"cmd":"updateSongTrack","track":0,"reverb":{"wet":5}})", ok },
        { R"({"cmd":"updateSongTrack","track":"a0","reverb":{"wet":5},"eq":{"lowFreq":5},"compressor":{"attack":1000}})", ok },
    });

    // Both tempo sequences now start at 90 bpm, from the song's XML and from the listener's bpm.
    EXPECT_DOUBLE_EQ (song().tempoSequence.getTempo (0)->getBpm(), 90.0);
    EXPECT_DOUBLE_EQ (listener().tempoSequence.getTempo (0)->getBpm(), 90.0);

    auto* audio = facade->getTrackById (1000);
    // Reverb wet 5 is clamped to 1, eq lowFreq 5 to 20 and compressor attack 1000 to 200.
    EXPECT_FLOAT_EQ (audio->pluginList.findLastOfType<daw::ReverbPlugin>()->getWet(), 1.0f);
    EXPECT_FLOAT_EQ (audio->pluginList.findLastOfType<daw::EqualiserPlugin>()->loFreq->getCurrentValue(), 20.0f);
    EXPECT_FLOAT_EQ (audio->pluginList.findLastOfType<daw::CompressorPlugin>()->attackMs->getCurrentValue(), 200.0f);

    // Keys before the failing one have taken effect.
    EXPECT_EQ (send (R"({"cmd":"updateSongTrack","track":"a2","volume":0.2,"mode":"x","mute":true})"), error ("badMode"));
    EXPECT_FLOAT_EQ (facade->getTrackById (1002)->getVolumePlugin()->getSliderPos(), 0.2f);
    EXPECT_FALSE (facade->getTrackById (1002)->isMuted (false));

    // The colour string is read as a hex ARGB value.
    EXPECT_EQ (send (R"({"cmd":"updateSongTrack","track":"a1","color":"ff00ff00"})"), ok);
    EXPECT_EQ (facade->getTrackById (1001)->getColour(), juce::Colour (0xff00ff00));

    // "badTrack" and "noSuchPlugin" are logged.
    EXPECT_TRUE (log.getLines().contains ("updateSongTrack: bad track 26"));
    auto* reverb = audio->pluginList.findLastOfType<daw::ReverbPlugin>();
    // With its reverb removed, the track refuses a reverb update with noSuchPlugin and logs the
    // track id.
    audio->pluginList.removePlugin (reverb);
    EXPECT_EQ (send (R"({"cmd":"updateSongTrack","track":"a0","reverb":{"wet":0}})"), error ("noSuchPlugin"));
    EXPECT_TRUE (log.getLines().contains ("Track 1000 has no reverb plugin"));

    // Giving track 4 channel 0 leaves it with no assigned channel, so its mute is refused and not
    // applied.
    setTrackMidiChannel (*facade->getTrackById (4), 0);
    EXPECT_EQ (send (R"({"cmd":"updateSongTrack","track":4,"mute":true})"), error ("noChannelAssigned"));
    EXPECT_FALSE (facade->getTrackById (4)->isMuted (false));
}

TEST_F (CommandRepliesTest, TheSettingsOfAMidiTrackTravelAsControllerMessages)
{
    LogCapture log;
    auto* track = facade->getTrackById (0);   // channel 3
    auto& fifo = *track->getLiveMidiFifo();

    // Settings of a MIDI track go into the track's live MIDI FIFO. The test counts the queued
    // messages and looks for the logged bytes.
    ASSERT_EQ (send (R"({"cmd":"updateSongTrack","track":0,"volume":0.5,"pan":1,"program":5,"a":440})"), ok);
    EXPECT_EQ (fifo.getNumReady(), 2 + 2 + 1 + 7);
    EXPECT_TRUE (log.getLines().contains ("f0 69 64"));
}

TEST_F (CommandRepliesTest, DumpLogsEverySongTrackWithItsChannel)
{
    LogCapture log;
    EXPECT_EQ (send (R"({"cmd":"dump"})"), ok);

    auto lines = log.getLines();
    // Each song track gives two lines after this header: its name, then its channel.
    const int first = lines.indexOf ("=== SONG TRACKS ===");
    ASSERT_GE (first, 0);
    EXPECT_EQ (lines[first + 1], "Song Click");
    EXPECT_EQ (lines[first + 2], "  ch: 10");
    EXPECT_EQ (lines[first + 3], "Synth 0-14");
    EXPECT_EQ (lines[first + 4], "  ch: 0");
    // The eleventh track is "MIDI 0" on channel 3, the channel given for track 0 in the settings
    // test above.
    EXPECT_EQ (lines[first + 2 * 10 + 1], "MIDI 0");
    EXPECT_EQ (lines[first + 2 * 10 + 2], "  ch: 3");
    // One header line plus 36 tracks at two lines each.
    EXPECT_EQ (lines.size() - first, 1 + 2 * 36);
}
