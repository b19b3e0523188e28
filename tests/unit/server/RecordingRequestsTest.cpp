/*
 * Checks the readers for the listener-record and song-record requests, which turn request JSON
 * into a pre-roll Position or a SongRecordRequest. Each returns an empty string on success or the
 * exact refusal JSON. Each parameterised test parses the text with RequestText, calls the reader
 * with a preset output, and compares fields only when no refusal comes back. The seconds, beats
 * and ms helpers build the expected Position values.
 */
#include "support/LogCapture.h"
#include "RequestText.h"
#include "server/commands/RecordingRequests.h"

#include <gtest/gtest.h>

namespace
{
    // Refusals share this prefix; each row appends the parameter name and the offending value
    // echoed as JSON.
    const std::string badParam = R"({"result": "error", "error":"badParam", "param":)";

    Position seconds (double v)     { return { v, TimeUnit::seconds }; }
    Position beats (double v)       { return { v, TimeUnit::beats }; }
    Position ms (double v)          { return { v, TimeUnit::milliseconds }; }

    //==============================================================================
    struct ListenerCase
    {
        const char* request;
        std::string refusal;
        Position preroll;
    };

    class ListenerRecordRequestTest : public testing::TestWithParam<ListenerCase> {};

    TEST_P (ListenerRecordRequestTest, ChecksAndArguments)
    {
        LogCapture quiet;
        RequestText request (GetParam().request);
        // Preset to -1 ms so an accepted row shows that the reader wrote the pre-roll; an absent
        // or null pre-roll must become seconds (0).
        Position out { -1.0, TimeUnit::milliseconds };

        EXPECT_EQ (readListenerRecordRequest (request.root(), out), GetParam().refusal) << GetParam().request;

        if (GetParam().refusal.empty())
            EXPECT_EQ (out, GetParam().preroll) << GetParam().request;
    }

    // The limits of the pre-roll are the engine's: 4.001 and -0.5 pass here and are refused there.
    INSTANTIATE_TEST_SUITE_P (Requests, ListenerRecordRequestTest, testing::Values (
        ListenerCase { R"({"cmd":"listenerRecord"})", "", seconds (0) },
        ListenerCase { R"({"preroll":null})", "", seconds (0) },
        ListenerCase { R"({"preroll":2})", "", seconds (2) },
        ListenerCase { R"({"preroll":4.001})", "", seconds (4.001) },
        ListenerCase { R"({"preroll":-0.5})", "", seconds (-0.5) },
        ListenerCase { R"({"preroll":[8,"beats"]})", "", beats (8) },
        ListenerCase { R"({"preroll":[1500,"ms"]})", "", ms (1500) },
        ListenerCase { R"({"preroll":"2"})", badParam + R"("preroll","value":"2"})", {} },
        ListenerCase { R"({"preroll":[2,"bars"]})", badParam + R"("preroll","value":[2,"bars"]})", {} },
        ListenerCase { R"({"preroll":true})", badParam + R"("preroll","value":true})", {} }));

    //==============================================================================
    struct SongCase
    {
        const char* request;
        std::string refusal;
        SongRecordRequest expected;
    };

    // Builds the expected request in the aggregate's member order: track, start, end, pre-roll.
    SongRecordRequest song (TrackId track, Position start, Position end, Position preroll)
    {
        return { track, start, end, preroll };
    }

    class SongRecordRequestTest : public testing::TestWithParam<SongCase> {};

    TEST_P (SongRecordRequestTest, ChecksAndArguments)
    {
        LogCapture quiet;
        RequestText request (GetParam().request);
        SongRecordRequest out;

        EXPECT_EQ (readSongRecordRequest (request.root(), out), GetParam().refusal) << GetParam().request;

        if (GetParam().refusal.empty())
        {
            auto& expected = GetParam().expected;
            EXPECT_EQ (out.track, expected.track) << GetParam().request;
            EXPECT_EQ (out.start, expected.start) << GetParam().request;
            EXPECT_EQ (out.end, expected.end) << GetParam().request;
            EXPECT_EQ (out.preroll, expected.preroll) << GetParam().request;
        }
    }

    // Only an integer track is accepted here: null, a named track such as "a1" or "click", or 1.5
    // all count as missing.
    const std::string missingTrack = R"({"result": "error", "error":"missingParam","param":"track"})";

    // Bare numbers default to beats, and an absent or null position becomes beats (0). Parameters
    // are checked in the order start, end, pre-roll, so the first bad one is the one reported.
    INSTANTIATE_TEST_SUITE_P (Requests, SongRecordRequestTest, testing::Values (
        SongCase { R"({"track":3})", "", song (3, beats (0), beats (0), beats (0)) },
        SongCase { R"({"track":1002,"start":4,"end":12,"preroll":1})", "", song (1002, beats (4), beats (12), beats (1)) },
        SongCase { R"({"track":0,"start":[2,"s"],"end":null,"preroll":[500,"ms"]})", "", song (0, seconds (2), beats (0), ms (500)) },
        SongCase { R"({"track":99,"start":1,"end":2})", "", song (99, beats (1), beats (2), beats (0)) },
        SongCase { R"({"cmd":"songRecordMidi"})", missingTrack, {} },
        SongCase { R"({"track":null})", missingTrack, {} },
        SongCase { R"({"track":"a1"})", missingTrack, {} },
        SongCase { R"({"track":"click"})", missingTrack, {} },
        SongCase { R"({"track":1.5})", missingTrack, {} },
        SongCase { R"({"track":0,"start":"x","end":"y"})", badParam + R"("start","value":"x"})", {} },
        SongCase { R"({"track":0,"end":[1],"preroll":"y"})", badParam + R"("end","value":[1]})", {} },
        SongCase { R"({"track":0,"preroll":false})", badParam + R"("preroll","value":false})", {} }));
}
