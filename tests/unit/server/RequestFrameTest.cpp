/*
 * Tests handleRequestText, which takes raw request text and a dispatch callable and returns the
 * reply text. It parses the text, refuses with an error JSON on a parse failure, a non-object root
 * or no string "cmd". Otherwise it passes the whole request and its cmd value to the callable and
 * returns what that returns. It also refuses oversized text before parsing and turns exceptions
 * from the callable into error replies.
 */
#include "support/LogCapture.h"
#include "engine/MessageThreadCall.h"
#include "protocol/RequestLimits.h"
#include "protocol/RequestValueText.h"
#include "server/request/RequestFrame.h"

#include <gtest/gtest.h>

namespace
{
    // Replies with the command's text, so a row can see which command reached dispatch.
    std::string answerWithCommandName (const RequestValue&, const RequestValue& cmd)
    {
        return "dispatched " + cmd.toStdString();
    }

    struct FrameCase { std::string request; std::string reply; };

    class RequestFrameTest : public testing::TestWithParam<FrameCase> {};

    TEST_P (RequestFrameTest, Replies)
    {
        LogCapture quiet;
        EXPECT_EQ (handleRequestText (GetParam().request, answerWithCommandName), GetParam().reply);
    }

    // Text ends at the first NUL, so trailing garbage after one is ignored and a leading one
    // leaves an empty document. The root object counts as a level: 63 nested arrays inside it
    // reach 64 levels and pass, while 64 reach 65 and are refused. 100000 braces fail on the
    // missing member name instead.
    INSTANTIATE_TEST_SUITE_P (Requests, RequestFrameTest, testing::Values (
        FrameCase { "", R"({"result": "error", "error":"parsingError","msg":"The document is empty."})" },
        FrameCase { "{", R"({"result": "error", "error":"parsingError","msg":"Missing a name for object member."})" },
        FrameCase { "[1,2]", R"({"result": "error", "error":"badJson"})" },
        FrameCase { "{}", R"({"result": "error", "error":"noCmd"})" },
        FrameCase { R"({"cmd":5})", R"({"result": "error", "error":"noCmd"})" },
        FrameCase { R"({"cmd":null})", R"({"result": "error", "error":"noCmd"})" },
        FrameCase { "5", R"({"result": "error", "error":"parsingError","msg":"The document root must be an object or an array."})" },
        FrameCase { R"({"cmd":"x"})", "dispatched x" },
        FrameCase { std::string ("{\"cmd\":\"x\"}\0garbage", 19), "dispatched x" },
        FrameCase { std::string ("\0{\"cmd\":\"x\"}", 12), R"({"result": "error", "error":"parsingError","msg":"The document is empty."})" },
        FrameCase { "{\"cmd\":\"\xc3\x28\"}", R"({"result": "error", "error":"parsingError","msg":"Invalid encoding in string."})" },
        FrameCase { std::string (100000, '{'), R"({"result": "error", "error":"parsingError","msg":"Missing a name for object member."})" },
        FrameCase { R"({"cmd":"x","s":"\udc00"})", R"({"result": "error", "error":"parsingError","msg":"The surrogate pair in string is invalid."})" },
        FrameCase { R"({"cmd":"x","n":1.7976931348623159e308})", R"({"result": "error", "error":"parsingError","msg":"Number too big to be stored in double."})" },
        FrameCase { "{\"cmd\":\"x\",\"a\":" + std::string (64, '[') + std::string (64, ']') + "}",
                    R"({"result": "error", "error":"parsingError","msg":"The request nests deeper than 64 levels."})" },
        FrameCase { "{\"cmd\":\"x\",\"a\":" + std::string (63, '[') + std::string (63, ']') + "}", "dispatched x" }));

    TEST (RequestFrame, ARequestAboveTheSizeLimitIsRefusedUnparsed)
    {
        LogCapture quiet;
        int dispatched = 0;
        auto count = [&] (const RequestValue&, const RequestValue&) { ++dispatched; return std::string ("ok"); };

        std::string request = "{\"cmd\":\"x\",\"s\":\"";
        // Pads the string so the request is exactly the limit; the 2 leaves room for the closing
        // quote and brace.
        request += std::string (RequestLimits::requestSizeLimit - request.size() - 2, 'a') + "\"}";
        ASSERT_EQ (request.size(), RequestLimits::requestSizeLimit);
        EXPECT_EQ (handleRequestText (request, count), "ok");

        // One more byte inside the string exceeds the limit; the count staying at 1 shows this
        // request never reached dispatch.
        request.insert (request.size() - 2, "a");
        EXPECT_EQ (handleRequestText (request, count),
                   R"({"result": "error", "error":"requestTooLarge","msg":"A request may hold at most 67108864 bytes."})");
        EXPECT_EQ (dispatched, 1);
    }

    TEST (RequestFrame, ExceptionsBecomeReplies)
    {
        LogCapture log;

        auto throwsRuntime = [] (const RequestValue&, const RequestValue&) -> std::string { throw std::runtime_error ("boom \"x\""); };
        // The exception's message is returned with its quotes escaped as JSON.
        EXPECT_EQ (handleRequestText (R"({"cmd":"a"})", throwsRuntime),
                   R"({"result": "error", "error":"exception","str":"boom \"x\""})");

        auto shutDown = [] (const RequestValue&, const RequestValue&) -> std::string { throw MessageThreadUnavailable(); };
        // MessageThreadUnavailable becomes a shuttingDown reply with no message text.
        EXPECT_EQ (handleRequestText (R"({"cmd":"a"})", shutDown), R"({"result": "error", "error":"shuttingDown"})");
    }

    TEST (RequestFrame, DispatchSeesTheWholeRequest)
    {
        auto echo = [] (const RequestValue& request, const RequestValue&) { return valueToJson (request); };
        // The reply lists "b" before "cmd", not in input order, and writes 2.5 with six decimals
        // while 1 stays an integer.
        EXPECT_EQ (handleRequestText (R"({"cmd":"echo","b":[1,2.5]})", echo), R"({"b":[1,2.500000],"cmd":"echo"})");
    }
}
