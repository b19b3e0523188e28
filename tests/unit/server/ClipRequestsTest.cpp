/*
 * Tests the server's own Standard MIDI File reader against hand-built byte strings and real files
 * installed on the machine, then the request readers that turn a parsed file, clip XML or tempo
 * XML into what clip commands use. Small helpers build header, chunk and event bytes, and
 * parameterised tables pair each input with whether it is accepted or with the exact refusal text
 * expected. Two tests compare the reader's output with what JUCE's own MidiFile gives for the same
 * files, and they fail at once when those files are absent.
 */
#include "support/LogCapture.h"
#include "support/MidiFileBytes.h"
#include "support/RealMidiFiles.h"
#include "RequestText.h"
#include "protocol/RequestLimits.h"
#include "server/commands/ClipRequests.h"
#include "server/request/StandardMidiFile.h"

#include <gtest/gtest.h>

namespace
{
    // Each value in the list stands for one byte of file data, so events can be written as their
    // MIDI bytes.
    std::string bytes (std::initializer_list<int> values)         { return tembrel::test::midiBytes (values); }
    // Gives a chunk tagged with type around the body, the layout that MThd and MTrk chunks share.
    std::string chunk (const char* type, const std::string& body)   { return tembrel::test::midiChunk (type, body); }

    /** The division as its two bytes, so that SMPTE divisions can be written. */
    std::string header (int format, int numTracks, int divisionHigh = 0x01, int divisionLow = 0xe0)
    {
        // The two bytes are packed into the 16-bit division field: the defaults give 0x01e0, which
        // is 480 ticks per quarter note. For SMPTE, a high byte of 0xe7 reads as -25 frames per
        // second, with the low byte as ticks per frame.
        return tembrel::test::midiHeader (format, numTracks, (divisionHigh << 8) | divisionLow);
    }

    // A zero delta, then the end-of-track meta event (FF 2F) with length 0.
    const std::string endOfTrack = bytes ({ 0, 0xff, 0x2f, 0 });
    // A tempo meta event (FF 51) of three bytes, 0x07a120, which is 500000 microseconds per
    // quarter note.
    const std::string tempo = bytes ({ 0, 0xff, 0x51, 3, 0x07, 0xa1, 0x20 });
    // A note on (status 0x91) of key 60 at velocity 100 at delta 0. Then, after the two-byte delta
    // 0x83 0x60 (3 × 128 + 96 = 480 ticks, one beat at the default division), a note off (0x81) of
    // the same key.
    const std::string note = bytes ({ 0, 0x91, 60, 100, 0x83, 0x60, 0x81, 60, 0 });

    struct FileCase
    {
        const char* name;
        std::string data;
        // Whether readStandardMidiFile must take the file, and so leave the reason empty.
        bool accepted;
    };

    // Lets gtest name each case by its name field instead of printing the bytes.
    void PrintTo (const FileCase& c, std::ostream* out)   { *out << c.name; }

    class StandardMidiFileTest : public testing::TestWithParam<FileCase> {};

    // The reader's result, the emptiness of the reason and, for refused files, an output with no
    // tracks all have to agree with the case.
    TEST_P (StandardMidiFileTest, ChecksTheWholeStructureBeforeReading)
    {
        juce::MidiFile file;
        std::string reason;
        EXPECT_EQ (readStandardMidiFile (GetParam().data, file, reason), GetParam().accepted) << reason;
        EXPECT_EQ (reason.empty(), GetParam().accepted);

        // A refused file must leave nothing half-read in the output.
        if (! GetParam().accepted)
            EXPECT_EQ (file.getNumTracks(), 0);
    }

    // Running status holds within a track and across a meta event, but not into a new track. A
    // sysex packet is read by its length, with no F7 needed. A 12-byte RIFF/RMID prefix comes
    // before the header. An unknown chunk counts toward the header's track count. 0xe0 would be
    // -32 frames per second, and it is refused. A delta of more than four bytes, a status byte
    // where data belongs, an F8 real-time byte, bytes after the last chunk, or any length that
    // runs past its chunk are refused.
    INSTANTIATE_TEST_SUITE_P (Files, StandardMidiFileTest, testing::Values (
        FileCase { "type1", header (1, 2) + chunk ("MTrk", tempo + endOfTrack) + chunk ("MTrk", note + endOfTrack), true },
        FileCase { "type0", header (0, 1) + chunk ("MTrk", tempo + note + endOfTrack), true },
        FileCase { "runningStatusWithinATrack", header (0, 1) + chunk ("MTrk", note + bytes ({ 0, 62, 100, 0, 62, 0 })), true },
        FileCase { "runningStatusAcrossAMetaEvent", header (0, 1) + chunk ("MTrk", note + tempo + bytes ({ 0, 62, 100 })), true },
        FileCase { "smpte", header (1, 1, 0xe7, 40) + chunk ("MTrk", note), true },
        FileCase { "alienChunkCountsAsATrack", header (1, 2) + chunk ("MTrk", note) + chunk ("XFIH", "abc"), true },
        FileCase { "sysexWithoutEndByte", header (0, 1) + chunk ("MTrk", bytes ({ 0, 0xf0, 3, 0x41, 0x10, 0x42 }) + note), true },
        FileCase { "escape", header (0, 1) + chunk ("MTrk", bytes ({ 0, 0xf7, 2, 0xf3, 0x01 }) + note), true },
        FileCase { "rmid", chunk ("RIFF", std::string ("RMIDdata") + bytes ({ 0, 0, 0, 0 })).substr (0, 12)
                              + header (0, 1) + chunk ("MTrk", note), true },
        FileCase { "empty", "", false },
        FileCase { "text", "This is not a MIDI file at all.", false },
        FileCase { "badHeaderTag", chunk ("MThx", bytes ({ 0, 1, 0, 1, 1, 0xe0 })) + chunk ("MTrk", note), false },
        FileCase { "shortHeader", chunk ("MThd", bytes ({ 0, 1, 0, 1 })) + chunk ("MTrk", note), false },
        FileCase { "format3", header (3, 1) + chunk ("MTrk", note), false },
        FileCase { "format0WithTwoTracks", header (0, 2) + chunk ("MTrk", note) + chunk ("MTrk", note), false },
        FileCase { "zeroDivision", header (1, 1, 0, 0) + chunk ("MTrk", note), false },
        FileCase { "badSmpteRate", header (1, 1, 0xe0, 40) + chunk ("MTrk", note), false },
        FileCase { "runningStatusAcrossTracks", header (1, 2) + chunk ("MTrk", note) + chunk ("MTrk", bytes ({ 0, 62, 100 })), false },
        FileCase { "trackRunsPastTheEnd", header (0, 1) + chunk ("MTrk", note).substr (0, 10), false },
        FileCase { "missingTrack", header (1, 2) + chunk ("MTrk", note), false },
        FileCase { "truncatedNote", header (0, 1) + chunk ("MTrk", bytes ({ 0, 0x90, 60 })), false },
        FileCase { "truncatedMeta", header (0, 1) + chunk ("MTrk", bytes ({ 0, 0xff, 0x51, 3, 7 })), false },
        FileCase { "truncatedDelta", header (0, 1) + chunk ("MTrk", bytes ({ 0x81, 0x80 })), false },
        FileCase { "deltaOfFiveBytes", header (0, 1) + chunk ("MTrk", bytes ({ 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1 })), false },
        FileCase { "statusWhereDataBelongs", header (0, 1) + chunk ("MTrk", bytes ({ 0, 0x90, 0x90, 100 })), false },
        FileCase { "systemRealTimeInAFile", header (0, 1) + chunk ("MTrk", bytes ({ 0, 0xf8 })), false },
        FileCase { "bytesAfterTheLastTrack", header (0, 1) + chunk ("MTrk", note) + "xx", false },
        FileCase { "sysexRunsPastTheTrack", header (0, 1) + chunk ("MTrk", bytes ({ 0, 0xf0, 9, 0x41, 0x10, 0x42 })), false }));

    // Turns each event into the hex of its raw bytes, then "@" and the timestamp with
    // std::to_string's six decimals. For example, the note on at tick 0 becomes "91 3c 64
    // @0.000000". Whole tracks then compare as vectors, and a failure shows the event that
    // differs.
    std::vector<std::string> describe (const juce::MidiMessageSequence& track)
    {
        std::vector<std::string> events;

        for (auto* e : track)
            events.push_back (juce::String::toHexString (e->message.getRawData(), e->message.getRawDataSize()).toStdString()
                              + " @" + std::to_string (e->message.getTimeStamp()));

        return events;
    }

    TEST (StandardMidiFile, TheEventsAfterASystemExclusivePacketAreReadWhereItsLengthSays)
    {
        // JUCE's own reader looks for an F7 instead of taking the length, and reads on into the
        // note; an F7 escape it takes for a message of one byte.
        juce::MidiFile file;
        std::string reason;
        // A sysex of length 3 with no F7, then an F7 escape packet of two bytes, then the note.
        // The expected list has no event for the escape, and the note still lands at ticks 0 and
        // 480.
        ASSERT_TRUE (readStandardMidiFile (header (0, 1) + chunk ("MTrk", bytes ({ 0, 0xf0, 3, 0x41, 0x10, 0x42, 0, 0xf7, 2, 0xf3, 1 }) + note),
                                           file, reason)) << reason;
        ASSERT_EQ (file.getNumTracks(), 1);
        EXPECT_EQ (describe (*file.getTrack (0)),
                   (std::vector<std::string> { "f0 41 10 42 @0.000000", "91 3c 64 @0.000000", "81 3c 00 @480.000000" }));
    }

    TEST (StandardMidiFile, AtOneTickNoteOnsComeLast)
    {
        juce::MidiFile file;
        std::string reason;
        // Tick 0 holds a note on of key 60. Ten ticks later come a note on of key 62, a controller
        // 7 change, a note off of key 60, and a note on of key 60 at velocity 0.
        ASSERT_TRUE (readStandardMidiFile (header (0, 1) + chunk ("MTrk", bytes ({ 0, 0x90, 60, 100, 10, 0x90, 62, 100, 0, 0xb0, 7, 100,
                                                                                  0, 0x80, 60, 0, 0, 0x90, 60, 0 })),
                                           file, reason)) << reason;
        // At tick 10 only the note on with velocity above 0 moves to the end. The velocity-0 note
        // on counts as a note off, as in juce::MidiMessage::isNoteOn, so it keeps its file place
        // among the others.
        EXPECT_EQ (describe (*file.getTrack (0)),
                   (std::vector<std::string> { "90 3c 64 @0.000000", "b0 07 64 @10.000000", "80 3c 00 @10.000000",
                                               "90 3c 00 @10.000000", "90 3e 64 @10.000000" }));
    }

    // Files just at the track and event limits are taken. One track or event more is refused with
    // the beyondLimits flag set. An ordinary malformed file is refused with the flag clear, so
    // callers can tell the two kinds of refusal apart.
    TEST (StandardMidiFile, FilesBeyondTheLimitsAreRefusedAsSuch)
    {
        struct Case { std::string data; bool accepted, beyondLimits; };
        const auto maxTracks = (int) RequestLimits::maximumMidiFileTracks;
        std::string events;

        // The loop starts at 1, so together with the leading note on the track holds exactly
        // maximumMidiFileEvents events. Each added event is a running-status note of velocity 0.
        for (size_t i = 1; i < RequestLimits::maximumMidiFileEvents; ++i)
            events += bytes ({ 0, 60, 0 });

        // Builds a type-1 file of n identical note tracks.
        auto tracks = [&] (int n)
        {
            std::string file = header (1, n);

            for (int i = 0; i < n; ++i)
                file += chunk ("MTrk", note);

            return file;
        };

        const Case cases[] = {
            { tracks (maxTracks), true, false },
            { tracks (maxTracks + 1), false, true },
            { header (0, 1) + chunk ("MTrk", bytes ({ 0, 0x90, 60, 100 }) + events), true, false },
            { header (0, 1) + chunk ("MTrk", bytes ({ 0, 0x90, 60, 100 }) + events + bytes ({ 0, 60, 0 })), false, true },
            { header (0, 1) + chunk ("MTrk", bytes ({ 0, 60, 0 })), false, false } };

        for (auto& c : cases)
        {
            juce::MidiFile file;
            std::string reason;
            // Starts as the opposite of the expected flag, so the check proves the reader writes
            // the flag on every path.
            bool beyondLimits = ! c.beyondLimits;
            EXPECT_EQ (readStandardMidiFile (c.data, file, reason, &beyondLimits), c.accepted) << reason;
            EXPECT_EQ (beyondLimits, c.beyondLimits) << reason;
        }
    }

    /** A track as JUCE's reader gives it, with the events of each tick put as ours puts them. */
    std::vector<std::string> describeJuceTrack (const juce::MidiMessageSequence& track)
    {
        std::vector<juce::MidiMessage> events;

        for (auto* e : track)
            events.push_back (e->message);

        // Reorders JUCE's events the way the test above shows our reader does. Within each run of
        // equal timestamps, a stable partition puts the note ons last and keeps every other order.
        for (auto run = events.begin(); run != events.end();)
        {
            // The run's end is the first event whose timestamp differs from the run's first.
            auto end = std::find_if (run, events.end(), [t = run->getTimeStamp()] (auto& m) { return m.getTimeStamp() != t; });
            std::stable_partition (run, end, [] (auto& m) { return ! m.isNoteOn(); });
            run = end;
        }

        juce::MidiMessageSequence sorted;

        for (auto& m : events)
            sorted.addEvent (m);

        return describe (sorted);
    }
}

TEST (StandardMidiFile, RealFilesGiveTheEventsJucesReaderGives)
{
    const auto files = tembrel::test::realMidiFiles();
    ASSERT_GE (files.size(), 40) << "script/setup installs the packages that ship these files";

    for (auto& f : files)
    {
        SCOPED_TRACE (f.getFullPathName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (f.loadFileAsData (bytes));

        juce::MidiFile ours, juces;
        std::string reason;
        ASSERT_TRUE (readStandardMidiFile (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), ours, reason)) << reason;
        juce::MemoryInputStream in (bytes, false);
        // Passing false keeps JUCE from adding note offs of its own, so both readers give only
        // what the file holds.
        ASSERT_TRUE (juces.readFrom (in, false));

        // The track counts and time formats must agree before the tracks are compared one by one.
        ASSERT_EQ (ours.getNumTracks(), juces.getNumTracks());
        EXPECT_EQ (ours.getTimeFormat(), juces.getTimeFormat());

        for (int t = 0; t < ours.getNumTracks(); ++t)
            ASSERT_EQ (describe (*ours.getTrack (t)), describeJuceTrack (*juces.getTrack (t))) << "track " << t;
    }
}

namespace
{

    //==============================================================================
    juce::MidiFile readFile (const std::string& data)
    {
        // Fails the current test, without stopping it, when the file is refused, and returns
        // whatever was read.
        juce::MidiFile file;
        std::string reason;
        EXPECT_TRUE (readStandardMidiFile (data, file, reason)) << reason;
        return file;
    }

    struct UnitCase
    {
        const char* request;
        std::string refusal;
        // The note on is at tick 960 in this file, so noteOnTime is that tick after the conversion
        // the unit asks for.
        double noteOnTime;      // of the taken track's note on at tick 480 (one beat)
    };

    class SongMidiSequenceTest : public testing::TestWithParam<UnitCase> {};

    // The first track holds only tempo events. The second holds a note on after a delta of 0x87
    // 0x40 (7 × 128 + 64 = 960 ticks, beat 2), with its note off 480 ticks later.
    TEST_P (SongMidiSequenceTest, TakesTheSecondTrackInTheUnitAsked)
    {
        LogCapture quiet;
        // 500000 us per quarter (120 bpm) until beat 1, then 1000000 (60 bpm); a note at beat 2.
        auto file = readFile (header (1, 2)
                              + chunk ("MTrk", bytes ({ 0, 0xff, 0x51, 3, 0x07, 0xa1, 0x20, 0x83, 0x60, 0xff, 0x51, 3, 0x0f, 0x42, 0x40 }) + endOfTrack)
                              + chunk ("MTrk", bytes ({ 0x87, 0x40, 0x91, 60, 100, 0x83, 0x60, 0x81, 60, 0 }) + endOfTrack));
        RequestText request (GetParam().request);
        juce::MidiMessageSequence sequence;

        // An empty string means the request was taken; any other text is the refusal reply.
        EXPECT_EQ (readSongMidiSequence (request.root(), file, sequence), GetParam().refusal);

        if (GetParam().refusal.empty())
        {
            ASSERT_GE (sequence.getNumEvents(), 1);
            // The first event must be the note on, so none of the first track's tempo events are
            // in the result.
            EXPECT_TRUE (sequence.getEventPointer (0)->message.isNoteOn());
            EXPECT_DOUBLE_EQ (sequence.getEventPointer (0)->message.getTimeStamp(), GetParam().noteOnTime);
        }
    }

    // An absent or null unit, true, "b" and "beats" all convert beats through the tempo track.
    // Only the strings "ms" and "s" change that. Any other string, false or a number is refused.
    INSTANTIATE_TEST_SUITE_P (Units, SongMidiSequenceTest, testing::Values (
        UnitCase { R"({})", "", 1.5 },                      // 0.5 s at 120 bpm, then 1 s at 60
        UnitCase { R"({"unit":null})", "", 1.5 },
        UnitCase { R"({"unit":true})", "", 1.5 },
        UnitCase { R"({"unit":"b"})", "", 1.5 },
        UnitCase { R"({"unit":"beats"})", "", 1.5 },
        UnitCase { R"({"unit":"ms"})", "", 0.96 },          // 960 ticks read as milliseconds
        UnitCase { R"({"unit":"s"})", "", 960.0 },          // ticks kept as they are
        UnitCase { R"({"unit":"bars"})", R"({"result": "error", "error":"badUnit"})", 0 },
        UnitCase { R"({"unit":false})", R"({"result": "error", "error":"badUnit"})", 0 },
        UnitCase { R"({"unit":1})", R"({"result": "error", "error":"badUnit"})", 0 }));

    // A type-0 file has no separate tempo track, so its only track is taken. A type-1 file that
    // declares no tracks is read without complaint, but the song reader refuses it.
    TEST (SongMidiSequence, ASingleTrackFileGivesItsOnlyTrackAndAFileWithoutTracksIsRefused)
    {
        LogCapture quiet;
        RequestText request ("{}");
        juce::MidiMessageSequence sequence;

        auto single = readFile (header (0, 1) + chunk ("MTrk", note + endOfTrack));
        EXPECT_EQ (readSongMidiSequence (request.root(), single, sequence), "");
        EXPECT_TRUE (sequence.getEventPointer (0)->message.isNoteOn());

        auto none = readFile (header (1, 0));
        EXPECT_EQ (readSongMidiSequence (request.root(), none, sequence), R"({"result": "error", "error":"badMidiData"})");
    }

    //==============================================================================
    struct ClipStateCase
    {
        const char* request;
        std::string refusal;
        double position;
        double length;
    };

    class ClipStateRequestTest : public testing::TestWithParam<ClipStateCase> {};

    // Position and length come from the request when given there, and otherwise from the clip's
    // own attributes.
    TEST_P (ClipStateRequestTest, PositionAndLengthFromTheRequestOrTheState)
    {
        LogCapture quiet;
        RequestText request (GetParam().request);
        ClipStateRequest out;
        EXPECT_EQ (readClipStateRequest (request.root(), out), GetParam().refusal) << GetParam().request;

        if (GetParam().refusal.empty())
        {
            EXPECT_DOUBLE_EQ (out.position, GetParam().position) << GetParam().request;
            EXPECT_DOUBLE_EQ (out.length, GetParam().length) << GetParam().request;
            // The parsed state keeps MIDICLIP as its type.
            EXPECT_TRUE (out.state.hasType ("MIDICLIP"));
        }
    }

    // A position of 0 is used when neither pos nor start is given. A pos that is a string ("2") is
    // passed over in favour of start. Having no length anywhere, or a null one, is refused, and so
    // is clip text that is empty or not XML.
    INSTANTIATE_TEST_SUITE_P (Requests, ClipStateRequestTest, testing::Values (
        ClipStateCase { R"({"clip":"<MIDICLIP length=\"2\"/>"})", "", 0.0, 2.0 },
        ClipStateCase { R"({"clip":"<MIDICLIP length=\"2\" start=\"7\"/>"})", "", 7.0, 2.0 },
        ClipStateCase { R"({"clip":"<MIDICLIP length=\"2\" start=\"7\"/>","pos":1.5,"length":3})", "", 1.5, 3.0 },
        ClipStateCase { R"({"clip":"<MIDICLIP/>","length":4})", "", 0.0, 4.0 },
        ClipStateCase { R"({"clip":"<MIDICLIP start=\"1\"/>","pos":"2","length":4})", "", 1.0, 4.0 },
        ClipStateCase { R"({"clip":"<MIDICLIP/>"})", R"({"result": "error", "error":"unspecifiedClipLength"})", 0, 0 },
        ClipStateCase { R"({"clip":"<MIDICLIP/>","length":null})", R"({"result": "error", "error":"unspecifiedClipLength"})", 0, 0 },
        ClipStateCase { R"({"clip":"nothing like XML","length":4})", R"({"result": "error", "error":"invalidClip"})", 0, 0 },
        ClipStateCase { R"({"clip":"","length":4})", R"({"result": "error", "error":"invalidClip"})", 0, 0 }));

    TEST (TempoSequenceRequest, OnlyATempoSequenceIsTaken)
    {
        LogCapture quiet;
        juce::ValueTree out;
        // An xml parameter that is not a string counts as missing. XML with another root, or text
        // that is not XML, is an invalid tempo sequence.
        EXPECT_EQ (readTempoSequenceRequest (RequestText (R"({"xml":5})").root(), out), R"({"result": "error", "error":"missingParam","param":"xml"})");
        EXPECT_EQ (readTempoSequenceRequest (RequestText (R"({"xml":"<TRACK/>"})").root(), out), R"({"result": "error", "error":"invalidTempoSequence"})");
        EXPECT_EQ (readTempoSequenceRequest (RequestText (R"({"xml":"no"})").root(), out), R"({"result": "error", "error":"invalidTempoSequence"})");
        // The raw strings keep their backslashes, so inside the JSON string they become escaped
        // quotes, and so quoted attributes in the XML. Zero or negative values, non-numbers, an
        // infinite startBeat and a NaN curve are all refused.
        for (auto bad : { R"(<TEMPO bpm=\"0\"/>)", R"(<TEMPO bpm=\"-3\"/>)", R"(<TEMPO bpm=\"fast\"/>)",
                          R"(<TEMPO bpm=\"90\" startBeat=\"inf\"/>)", R"(<TEMPO bpm=\"90\" curve=\"nan\"/>)",
                          R"(<TIMESIG numerator=\"0\"/>)", R"(<TIMESIG denominator=\"-4\"/>)" })
            EXPECT_EQ (readTempoSequenceRequest (RequestText (std::string (R"({"xml":"<TEMPOSEQUENCE>)") + bad + R"(</TEMPOSEQUENCE>"})").root(), out),
                       R"({"result": "error", "error":"invalidTempoSequence"})") << bad;

        // None of the refused requests assigned the output tree.
        EXPECT_FALSE (out.isValid());
        EXPECT_EQ (readTempoSequenceRequest (RequestText (R"({"xml":"<TEMPOSEQUENCE><TEMPO bpm=\"90\"/></TEMPOSEQUENCE>"})").root(), out), "");
        EXPECT_EQ (out.getNumChildren(), 1);
    }
}

// For files with many tempo changes, converting beats must give within 1e-9 the seconds JUCE's own
// tick-to-seconds conversion gives.
TEST (SongMidiSequence, BeatsGiveTheSecondsJuceGivesForRealFilesWithManyTempoChanges)
{
    // Only .mid files directly in the openmsx folder are used, not those in subfolders.
    auto files = juce::File ("/usr/share/games/openttd/baseset/openmsx").findChildFiles (juce::File::findFiles, false, "*.mid");
    ASSERT_FALSE (files.isEmpty()) << "script/setup installs openttd-openmsx";
    RequestText request ("{}");

    for (auto& f : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (f.loadFileAsData (bytes));
        juce::MidiFile file;
        std::string reason;
        ASSERT_TRUE (readStandardMidiFile (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()),
                                           file, reason)) << reason;

        juce::MidiMessageSequence ours;
        ASSERT_EQ (readSongMidiSequence (request.root(), file, ours), "");

        // convertTimestampTicksToSeconds changes the file it runs on, so it runs on a copy.
        auto juces = file;
        juces.convertTimestampTicksToSeconds();
        // Track 1 is compared because the song reader takes the second track of a type-1 file.
        auto& expected = *juces.getTrack (1);
        ASSERT_EQ (ours.getNumEvents(), expected.getNumEvents());

        for (int i = 0; i < ours.getNumEvents(); ++i)
            ASSERT_NEAR (ours.getEventPointer (i)->message.getTimeStamp(), expected.getEventPointer (i)->message.getTimeStamp(), 1.0e-9)
                << f.getFileName() << " event " << i;
    }
}
