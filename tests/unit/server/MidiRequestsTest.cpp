/*
 * Drives the MIDI, note-on, note-off, master-tuning and listener-input-channel request readers
 * with parsed request text, and checks either the refusal JSON they return or the arguments they
 * fill in. Table rows go through checkCase, which parses the text with RequestText, calls a reader
 * that fills a MidiInjection, and compares the returned string. An empty string means accepted,
 * and only then are the produced messages and the asOneCall and publish flags compared. LogCapture
 * keeps reader logging out of the report, and two tests inspect the captured lines instead.
 */
#include "support/LogCapture.h"
#include "RequestText.h"
#include "server/commands/MidiRequests.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Renders the raw bytes as space-separated uppercase hex, so expectations read as "92 3C 64"
    // and a failure prints readable bytes.
    std::string hexBytes (const juce::MidiMessage& message)
    {
        return juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toUpperCase().toStdString();
    }

    // Converts each message in order, so a comparison also catches a wrong count or order of
    // messages.
    std::vector<std::string> hexBytes (const juce::Array<juce::MidiMessage>& messages)
    {
        std::vector<std::string> result;

        for (auto& m : messages)
            result.push_back (hexBytes (m));

        return result;
    }

    using Reader = std::string (*) (const RequestValue&, MidiInjection&);

    // One table row: the request text, the exact refusal JSON or empty for acceptance, and the
    // expected messages and flags, which are checked only when the refusal is empty; refused rows
    // leave the rest empty and false.
    struct MidiCase
    {
        const char* request;
        std::string refusal;
        std::vector<std::string> messages;
        // Expected only on the accepted note-on rows, which produce three messages that belong
        // together.
        bool asOneCall;
        // Set only by a JSON true: the row with "publish":1 expects false.
        bool publish;
    };

    void checkCase (Reader read, const MidiCase& c)
    {
        LogCapture quiet;
        RequestText request (c.request);
        MidiInjection out;

        EXPECT_EQ (read (request.root(), out), c.refusal) << c.request;

        if (c.refusal.empty())
        {
            EXPECT_EQ (hexBytes (out.messages), c.messages) << c.request;
            EXPECT_EQ (out.asOneCall, c.asOneCall) << c.request;
            EXPECT_EQ (out.publish, c.publish) << c.request;
        }
    }

    // badMidiData covers a non-number or a fraction inside a "data" array, and a packed number too
    // big to convert, such as 1e30.
    const std::string badMidiData = R"({"result": "error", "error":"badMidiData"})";
    // badStatus covers a missing "st", a status outside 0x80 to 0xFF, one with channel bits set
    // such as 145, and a packed status byte below 0x80 such as 16 or 112.
    const std::string badStatus = R"({"result": "error", "error":"badStatus"})";
    // badChannel comes only after the status passes: "st":145 with "ch":16 is still badStatus.
    const std::string badChannel = R"({"result": "error", "error":"badChannel"})";

    //==============================================================================
    class MidiRequestTest : public testing::TestWithParam<MidiCase> {};

    TEST_P (MidiRequestTest, ChecksAndMessages)
    {
        checkCase (readMidiRequest, GetParam());
    }

    // Accepted rows show truncation. 144.9 and 15.7 give status 9F. 328128.9 truncates to 0x501C0,
    // whose bytes C0 01 05 00 give the program change "C1 05". 4294967440 is 2^32 + 144 and gives
    // "90 00 00", like 144 alone, so only the low 32 bits count. A d1 of 316 comes out as 3C. A
    // "data" string is ignored in favour of "st", and "st":240 yields "F0 F7".
    INSTANTIATE_TEST_SUITE_P (Requests, MidiRequestTest, testing::Values (
        // Packed integers, least significant byte first: 90 02 3C 64 is a note on, channel 3.
        MidiCase { R"({"data":[1681654416],"publish":true})", "", { "92 3C 64" }, false, true },
        MidiCase { R"({"data":[144,1681654416]})", "", { "90 00 00", "92 3C 64" }, false, false },
        MidiCase { R"({"data":[]})", "", {}, false, false },
        MidiCase { R"({"data":[144,"x"]})", badMidiData, {}, false, false },
        MidiCase { R"({"data":[144,1.5]})", badMidiData, {}, false, false },
        MidiCase { R"({"data":[144,16]})", badStatus, {}, false, false },
        MidiCase { R"({"data":1681654416,"publish":1})", "", { "92 3C 64" }, false, false },
        MidiCase { R"({"data":328128.9})", "", { "C1 05" }, false, false },
        MidiCase { R"({"data":4294967440})", "", { "90 00 00" }, false, false },
        MidiCase { R"({"data":-1.5})", "", { "FE" }, false, false },
        MidiCase { R"({"data":112})", badStatus, {}, false, false },
        MidiCase { R"({"data":1e30})", badMidiData, {}, false, false },
        // Single bytes.
        MidiCase { R"({"st":144,"ch":0,"d1":60,"d2":100})", "", { "90 3C 64" }, false, false },
        MidiCase { R"({"st":176,"ch":1,"d1":7,"d2":100,"publish":true})", "", { "B1 07 64" }, false, true },
        MidiCase { R"({"st":192,"ch":0,"d1":5})", "", { "C0 05" }, false, false },
        MidiCase { R"({"st":144.9,"ch":15.7,"d1":316,"d2":100})", "", { "9F 3C 64" }, false, false },
        MidiCase { R"({"st":240,"ch":0})", "", { "F0 F7" }, false, false },
        MidiCase { R"({"st":145})", badStatus, {}, false, false },
        MidiCase { R"({"st":256})", badStatus, {}, false, false },
        MidiCase { R"({"st":-16})", badStatus, {}, false, false },
        MidiCase { R"({"st":112,"ch":0})", badStatus, {}, false, false },
        MidiCase { R"({"ch":0,"d1":60})", badStatus, {}, false, false },
        MidiCase { R"({"data":"90","st":16})", badStatus, {}, false, false },
        MidiCase { R"({"st":144,"ch":16})", badChannel, {}, false, false },
        MidiCase { R"({"st":144,"ch":-1})", badChannel, {}, false, false },
        MidiCase { R"({"st":145,"ch":16})", badStatus, {}, false, false }));

    //==============================================================================
    const std::string badChannelParam = R"({"result": "error", "error":"badParam","param":"channel"})";
    // A tone that is not a number, or is null, counts as missing rather than bad, and tone is
    // checked before channel: a string tone with channel 16 yields missingTone.
    const std::string missingTone = R"({"result": "error", "error":"missingParam","param":"tone"})";
    // A channel counts as present only when it is an integer, so 1.0 is missing, while an integer
    // outside 0 to 15 is badParam instead.
    const std::string missingChannel = R"({"result": "error", "error":"missingParam","param":"channel"})";

    class NoteOnRequestTest : public testing::TestWithParam<MidiCase> {};

    TEST_P (NoteOnRequestTest, ChecksAndMessages)
    {
        checkCase (readNoteOnRequest, GetParam());
    }

    // Each accepted note-on is a tuning message, the note on, then a message resetting the key to
    // its own semitone with zero fraction. For 60.25 the fraction is 1F 7F, that is 4095 = 16383 ×
    // 0.25 truncated. Velocity 80.5 rounds to 0x51 = 81, and a velocity that is not a number falls
    // back to 0x64 = 100.
    INSTANTIATE_TEST_SUITE_P (Requests, NoteOnRequestTest, testing::Values (
        // 60.5 plays key 61 tuned half a semitone down: semitone 60 and the fraction 8191 / 16383.
        MidiCase { R"({"tone":60.5,"channel":0})", "",
                   { "F0 7E 7F 08 07 01 00 01 3D 3C 3F 7F F7", "90 3D 64", "F0 7E 7F 08 07 01 00 01 3D 3D 00 00 F7" }, true, false },
        MidiCase { R"({"tone":60,"channel":2,"velocity":80.5,"publish":true})", "",
                   { "F0 7E 7F 08 07 01 02 01 3C 3C 00 00 F7", "92 3C 51", "F0 7E 7F 08 07 01 02 01 3C 3C 00 00 F7" }, true, true },
        MidiCase { R"({"tone":60.25,"channel":15,"velocity":"loud"})", "",
                   { "F0 7E 7F 08 07 01 0F 01 3C 3C 1F 7F F7", "9F 3C 64", "F0 7E 7F 08 07 01 0F 01 3C 3C 00 00 F7" }, true, false },
        MidiCase { R"({"tone":60,"channel":16})", badChannelParam, {}, false, false },
        MidiCase { R"({"tone":60,"channel":-1})", badChannelParam, {}, false, false },
        MidiCase { R"({"tone":60,"channel":1.0})", missingChannel, {}, false, false },
        MidiCase { R"({"tone":60})", missingChannel, {}, false, false },
        MidiCase { R"({"tone":"60","channel":16})", missingTone, {}, false, false },
        MidiCase { R"({"channel":0})", missingTone, {}, false, false }));

    class NoteOffRequestTest : public testing::TestWithParam<MidiCase> {};

    TEST_P (NoteOffRequestTest, ChecksAndMessages)
    {
        checkCase (readNoteOffRequest, GetParam());
    }

    // Note-off rounds the tone to the nearest key, 59.5 and 60.4 both to 60 (3C), and sends no
    // tuning messages. It writes velocity 00 even when 90 is asked for, and a string channel
    // counts as missing.
    INSTANTIATE_TEST_SUITE_P (Requests, NoteOffRequestTest, testing::Values (
        MidiCase { R"({"tone":59.5,"channel":2,"velocity":90})", "", { "82 3C 00" }, false, false },
        MidiCase { R"({"tone":60.4,"channel":0,"publish":true})", "", { "80 3C 00" }, false, true },
        MidiCase { R"({"tone":60,"channel":16})", badChannelParam, {}, false, false },
        MidiCase { R"({"tone":60,"channel":"0"})", missingChannel, {}, false, false },
        MidiCase { R"({"tone":null,"channel":0})", missingTone, {}, false, false }));

    //==============================================================================
    TEST (NoteOnRequest, LogsKeyChannelAndVelocity)
    {
        LogCapture log;
        RequestText request (R"({"tone":60.5,"channel":3,"velocity":90})");
        MidiInjection out;
        readNoteOnRequest (request.root(), out);
        // The logged key is 61, the key played for tone 60.5, rather than the fractional tone; all
        // captured lines are joined into the failure message.
        EXPECT_TRUE (log.getLines().contains ("noteOn message 61 3 90")) << log.getLines().joinIntoString ("|");
    }

    TEST (MidiRequest, LogsTheDescriptionOfASingleByteMessage)
    {
        LogCapture log;
        RequestText request (R"({"st":144,"ch":0,"d1":60,"d2":100})");
        MidiInjection out;
        readMidiRequest (request.root(), out);
        // Exactly one line is logged, and it holds the message's description, here naming key 60
        // as C3.
        ASSERT_EQ (log.getLines().size(), 1);
        EXPECT_TRUE (log.getLines()[0].startsWith ("Note on C3")) << log.getLines()[0];
    }

    //==============================================================================
    struct TuningCase { const char* request; std::string refusal; float hz; };

    class MasterTuningRequestTest : public testing::TestWithParam<TuningCase> {};

    TEST_P (MasterTuningRequestTest, ChecksAndArgument)
    {
        LogCapture quiet;
        RequestText request (GetParam().request);
        // Preset to -1 so an accepted row shows that the reader wrote the value.
        float hz = -1.0f;

        EXPECT_EQ (readMasterTuningRequest (request.root(), hz), GetParam().refusal) << GetParam().request;

        if (GetParam().refusal.empty())
            EXPECT_EQ (hz, GetParam().hz);
    }

    // The refusal embeds the value with six decimals between badA and this tail, so 399.9 appears
    // as 399.900000.
    const std::string notInRange = R"(,"details":"not between 400 and 460"})";
    const std::string badA = R"({"result": "error", "error":"badParam", "param":"a","value":)";

    // Both bounds are accepted, and 460.00001 is accepted as 460.0f, while 399.9 and 460.5 are
    // refused; a string or absent "a" is missingParam rather than badParam.
    INSTANTIATE_TEST_SUITE_P (Requests, MasterTuningRequestTest, testing::Values (
        TuningCase { R"({"a":440})", "", 440.0f },
        TuningCase { R"({"a":400})", "", 400.0f },
        TuningCase { R"({"a":460.00001})", "", 460.0f },
        TuningCase { R"({"a":442.5})", "", 442.5f },
        TuningCase { R"({"a":399.9})", badA + "399.900000" + notInRange, 0 },
        TuningCase { R"({"a":460.5})", badA + "460.500000" + notInRange, 0 },
        TuningCase { R"({"a":1e6})", badA + "1000000.000000" + notInRange, 0 },
        TuningCase { R"({"a":"440"})", R"({"result": "error", "error":"missingParam","param":"a"})", 0 },
        TuningCase { R"({})", R"({"result": "error", "error":"missingParam","param":"a"})", 0 }));

    //==============================================================================
    TEST (ListenerInputRequest, ChannelTruncatedTowardZero)
    {
        struct Case { const char* request; int channel; };

        // The channel is truncated toward zero, so -2.9 gives -2. A missing or non-number channel
        // gives -1, and 1e20 saturates to INT_MAX.
        for (auto c : { Case { R"({"ch":3})", 3 }, Case { R"({"ch":2.9})", 2 }, Case { R"({"ch":-2.9})", -2 },
                        Case { R"({})", -1 }, Case { R"({"ch":"3"})", -1 }, Case { R"({"ch":1e20})", 2147483647 } })
        {
            RequestText request (c.request);
            EXPECT_EQ (readListenerInputChannel (request.root()), c.channel) << c.request;
        }
    }
}
