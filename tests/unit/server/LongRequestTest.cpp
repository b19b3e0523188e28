/*
 * Tests two text checks made on a request before it is parsed. peekCommandName finds the top-level
 * cmd string. LongRequestRunner::isLongRequest picks which requests run on their own thread.
 * withPadding builds requests of an exact byte size to probe the size threshold.
 */
#include "server/LongRequestRunner.h"
#include "server/request/RequestFrame.h"

#include <gtest/gtest.h>

namespace
{
    struct PeekCase
    {
        const char* name;
        std::string request;
        std::string command;
    };

    void PrintTo (const PeekCase& c, std::ostream* out)   { *out << c.name; }

    class CommandNamePeekTest : public testing::TestWithParam<PeekCase> {};

    TEST_P (CommandNamePeekTest, FindsTheTopLevelCommandOnly)
    {
        EXPECT_EQ (peekCommandName (GetParam().request), GetParam().command);
    }

    // Only a string value of a cmd key directly in the top-level object counts, and the first such
    // key wins. The value is cut at an escaped NUL. Broken text after the value does not matter.
    // Broken text before it, nesting, an outer array or very deep brackets give an empty name.
    INSTANTIATE_TEST_SUITE_P (Requests, CommandNamePeekTest, testing::Values (
        PeekCase { "first", R"({"cmd":"bounce","file":"/tmp/x.wav"})", "bounce" },
        PeekCase { "last", R"({"a":[1,{"cmd":"no"}],"b":{"c":"d"},"cmd":"echo"})", "echo" },
        PeekCase { "firstOfTwo", R"({"cmd":"one","cmd":"two"})", "one" },
        PeekCase { "cutAtNul", R"({"cmd":"bounce\u0000x"})", "bounce" },
        PeekCase { "beforeBrokenText", R"({"cmd":"echo",)", "echo" },
        PeekCase { "notAString", R"({"cmd":5,"x":"bounce"})", "" },
        PeekCase { "anObject", R"({"cmd":{"cmd":"bounce"}})", "" },
        PeekCase { "nestedOnly", R"({"a":{"cmd":"bounce"}})", "" },
        PeekCase { "inAnArray", R"([{"cmd":"bounce"}])", "" },
        PeekCase { "brokenBefore", R"({"a":,"cmd":"bounce"})", "" },
        PeekCase { "deep", std::string (100000, '[') + "{\"cmd\":\"bounce\"}", "" },
        PeekCase { "empty", "", "" }));

    // The two extra bytes are the closing quote and brace, so the result is exactly bytes long.
    // For "echo", start is 21 bytes, and 100 bytes gives 77 x's. Sizes too small for the start
    // give no padding.
    std::string withPadding (const std::string& command, std::size_t bytes)
    {
        const std::string start = "{\"cmd\":\"" + command + "\",\"pad\":\"";
        return start + std::string (bytes > start.size() + 2 ? bytes - start.size() - 2 : 0, 'x') + "\"}";
    }
}

// bounce is long at any size, but only when it is the command. The three insertion commands become
// long exactly at largeRequestBytes.
TEST (LongRequest, BouncesAndLargeInsertionsAreServedOnTheirOwnThread)
{
    const auto large = LongRequestRunner::largeRequestBytes;

    EXPECT_TRUE (LongRequestRunner::isLongRequest (R"({"cmd":"bounce","file":"/tmp/x.wav"})"));
    EXPECT_FALSE (LongRequestRunner::isLongRequest (R"({"cmd":"echo","file":"bounce"})"));

    for (auto* command : { "insertSongClip", "insertListenerClip", "setSongTempo" })
    {
        EXPECT_FALSE (LongRequestRunner::isLongRequest (withPadding (command, large - 1))) << command;
        EXPECT_TRUE (LongRequestRunner::isLongRequest (withPadding (command, large))) << command;
    }

    // Commands that use what the responder thread shares (injection, publishing) stay there.
    for (auto* command : { "echo", "midi", "publish", "songPlay" })
        EXPECT_FALSE (LongRequestRunner::isLongRequest (withPadding (command, 4 * large))) << command;
}
