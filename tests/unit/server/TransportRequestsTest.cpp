/*
 * Checks the transport request readers for play, set position, context and input level. Each
 * reader takes the parsed request and an output and returns an empty string on success or the
 * exact refusal JSON. The tests compare outputs only for accepted rows. Presets such as -5 show
 * whether an accepted row really wrote the output.
 */
#include "support/LogCapture.h"
#include "RequestText.h"
#include "server/commands/TransportRequests.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    // Refusals share this prefix; each row appends the parameter name, the echoed value and any
    // details.
    const std::string badParam = R"({"result": "error", "error":"badParam", "param":)";

    //==============================================================================
    struct PlayCase
    {
        const char* request;
        std::string refusal;
        PlayRequest expected;
    };

    // A default PlayRequest; range clears fromCurrentPosition, so this default is what a request
    // without a numeric start must produce.
    PlayRequest plain()
    {
        return {};
    }

    PlayRequest range (Position start, Position end, bool loop)
    {
        PlayRequest r;
        r.fromCurrentPosition = false;
        r.start = start;
        r.end = end;
        r.loop = loop;
        return r;
    }

    // The end that a start-only request gets.
    const Position farEnd { 10000.0, TimeUnit::seconds };

    class PlayRequestTest : public testing::TestWithParam<PlayCase> {};

    TEST_P (PlayRequestTest, ChecksAndArguments)
    {
        LogCapture quiet;
        RequestText request (GetParam().request);
        PlayRequest out;

        EXPECT_EQ (readPlayRequest (request.root(), out), GetParam().refusal) << GetParam().request;

        if (GetParam().refusal.empty())
        {
            auto& expected = GetParam().expected;
            EXPECT_EQ (out.fromCurrentPosition, expected.fromCurrentPosition) << GetParam().request;

            // Start, end and loop are compared only for ranged rows; plain rows leave them
            // unchecked.
            if (! expected.fromCurrentPosition)
            {
                EXPECT_EQ (out.start, expected.start) << GetParam().request;
                EXPECT_EQ (out.end, expected.end) << GetParam().request;
                EXPECT_EQ (out.loop, expected.loop) << GetParam().request;
            }
        }
    }

    // Without a numeric start, end and loop are ignored even when malformed. With one, a missing
    // or null end becomes farEnd, and loop must be a boolean or null. Checks run start, end, loop
    // type, then the missing end, so "loop":"yes" without an end reports the bad loop rather than
    // loopWithoutEnd.
    INSTANTIATE_TEST_SUITE_P (Requests, PlayRequestTest, testing::Values (
        PlayCase { R"({"cmd":"songPlay"})", "", plain() },
        PlayCase { R"({"start":null,"end":"x","loop":5})", "", plain() },
        PlayCase { R"({"start":2})", "", range ({ 2, TimeUnit::seconds }, farEnd, false) },
        PlayCase { R"({"start":[8,"beats"],"end":12.5,"loop":true})", "",
                   range ({ 8, TimeUnit::beats }, { 12.5, TimeUnit::seconds }, true) },
        PlayCase { R"({"start":[500,"ms"],"end":[4,"b"],"loop":false})", "",
                   range ({ 500, TimeUnit::milliseconds }, { 4, TimeUnit::beats }, false) },
        PlayCase { R"({"start":1,"end":null,"loop":null})", "", range ({ 1, TimeUnit::seconds }, farEnd, false) },
        PlayCase { R"({"start":2,"loop":true})", R"({"result": "error", "error":"loopWithoutEnd"})", {} },
        PlayCase { R"({"start":2,"end":null,"loop":true})", R"({"result": "error", "error":"loopWithoutEnd"})", {} },
        PlayCase { R"({"start":2,"end":3,"loop":1})", badParam + R"("loop","value":1})", {} },
        PlayCase { R"({"start":2,"loop":"yes"})", badParam + R"("loop","value":"yes"})", {} },
        PlayCase { R"({"start":"2"})", badParam + R"("start","value":"2"})", {} },
        PlayCase { R"({"start":[2,"bars"],"end":"x"})", badParam + R"("start","value":[2,"bars"]})", {} },
        PlayCase { R"({"start":2,"end":[1],"loop":1})", badParam + R"("end","value":[1]})", {} },
        PlayCase { R"({"start":2,"end":true})", badParam + R"("end","value":true})", {} }));

    //==============================================================================
    struct PositionCase
    {
        const char* request;
        TimeUnit defaultUnit;
        std::string refusal;
        Position expected;
    };

    class PositionRequestTest : public testing::TestWithParam<PositionCase> {};

    TEST_P (PositionRequestTest, ChecksAndArguments)
    {
        LogCapture quiet;
        RequestText request (GetParam().request);
        Position out;

        EXPECT_EQ (readPositionRequest (request.root(), GetParam().defaultUnit, out), GetParam().refusal);

        if (GetParam().refusal.empty())
            EXPECT_EQ (out, GetParam().expected) << GetParam().request;
    }

    // pos is required, and a missing one is echoed as null. A bare number takes the caller's
    // default unit, while a pair keeps its own.
    INSTANTIATE_TEST_SUITE_P (Requests, PositionRequestTest, testing::Values (
        PositionCase { R"({"pos":3})", TimeUnit::beats, "", { 3, TimeUnit::beats } },
        PositionCase { R"({"pos":3})", TimeUnit::seconds, "", { 3, TimeUnit::seconds } },
        PositionCase { R"({"pos":[1.5,"s"]})", TimeUnit::beats, "", { 1.5, TimeUnit::seconds } },
        PositionCase { R"({"pos":[250,"ms"]})", TimeUnit::seconds, "", { 250, TimeUnit::milliseconds } },
        PositionCase { R"({"pos":[2,"beats"]})", TimeUnit::seconds, "", { 2, TimeUnit::beats } },
        PositionCase { R"({"cmd":"setSongPosition"})", TimeUnit::beats, badParam + R"("pos","value":null})", {} },
        PositionCase { R"({"pos":"1"})", TimeUnit::seconds, badParam + R"("pos","value":"1"})", {} },
        PositionCase { R"({"pos":[1,"min"]})", TimeUnit::seconds, badParam + R"("pos","value":[1,"min"]})", {} }));

    //==============================================================================
    struct ContextCase { const char* request; std::string refusal; ContextId expected; };

    class ContextRequestTest : public testing::TestWithParam<ContextCase> {};

    TEST_P (ContextRequestTest, ChecksAndArguments)
    {
        LogCapture quiet;
        RequestText request (GetParam().request);
        ContextId out = -5;

        EXPECT_EQ (readContextRequest (request.root(), out), GetParam().refusal);

        if (GetParam().refusal.empty())
            EXPECT_EQ (out, GetParam().expected);
    }

    // Appended to the refusal after the echoed value.
    const std::string mustBeContext = R"(,"details":"must be 'song' or 'listener'"})";

    // Only lower-case "song" or "listener" are accepted, compared up to a NUL, and a missing
    // context is echoed as null.
    INSTANTIATE_TEST_SUITE_P (Requests, ContextRequestTest, testing::Values (
        ContextCase { R"({"context":"song"})", "", ContextIds::song },
        ContextCase { R"({"context":"listener"})", "", ContextIds::listener },
        ContextCase { R"({"context":"Song"})", badParam + R"("context","value":"Song")" + mustBeContext, 0 },
        ContextCase { R"({"context":0})", badParam + R"("context","value":0)" + mustBeContext, 0 },
        ContextCase { R"({})", badParam + R"("context","value":null)" + mustBeContext, 0 },
        ContextCase { "{\"context\":\"song\\u0000x\"}", "", ContextIds::song }));

    //==============================================================================
    struct IntervalCase { const char* request; std::string refusal; int expected; };

    class InputLevelRequestTest : public testing::TestWithParam<IntervalCase> {};

    TEST_P (InputLevelRequestTest, ChecksAndArguments)
    {
        LogCapture quiet;
        RequestText request (GetParam().request);
        int out = -5;

        EXPECT_EQ (readInputLevelRequest (request.root(), out), GetParam().refusal) << GetParam().request;

        if (GetParam().refusal.empty())
            EXPECT_EQ (out, GetParam().expected) << GetParam().request;
    }

    // With no numeric interval, "on":true gives 100 and anything else gives 0; a string interval
    // is ignored. A numeric interval sets the result even without "on", rounded to the nearest
    // integer. 19.6 gives 20 and ±0.4 give 0. -0.6 rounds to -1 and is negative, 0.5 rounds to 1
    // and is under 20, and 1e12 is refused without details. The echo keeps the JSON form: 10 as an
    // integer, -0.6 with six decimals.
    INSTANTIATE_TEST_SUITE_P (Requests, InputLevelRequestTest, testing::Values (
        IntervalCase { R"({"on":true})", "", 100 },
        IntervalCase { R"({})", "", 0 },
        IntervalCase { R"({"on":false,"interval":"50"})", "", 0 },
        IntervalCase { R"({"on":true,"interval":250})", "", 250 },
        IntervalCase { R"({"interval":19.6})", "", 20 },
        IntervalCase { R"({"interval":0.4})", "", 0 },
        IntervalCase { R"({"interval":-0.4})", "", 0 },
        IntervalCase { R"({"interval":20})", "", 20 },
        IntervalCase { R"({"interval":-0.6})", badParam + R"("interval","value":-0.600000,"details":"Cannot be negative"})", 0 },
        IntervalCase { R"({"interval":10})", badParam + R"("interval","value":10,"details":"Cannot be < 20 ms"})", 0 },
        IntervalCase { R"({"interval":0.5})", badParam + R"("interval","value":0.500000,"details":"Cannot be < 20 ms"})", 0 },
        IntervalCase { R"({"interval":1e12})", badParam + R"("interval","value":1000000000000.000000})", 0 }));
}
