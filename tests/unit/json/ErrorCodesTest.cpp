/*
 * Checks the error-code table and the reply builders that use it. Each code from zero up to
 * noAudioHost must map to a distinct, non-empty, camel-case word, and each builder must put that
 * word into the error field.
 */
#include "protocol/ErrorCodes.h"
#include "protocol/ErrorReplies.h"
#include "protocol/ReplyJson.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
    // The loop assumes the codes run from zero to noAudioHost with no gaps.
    constexpr int lastCode = (int) ErrorCode::noAudioHost;

    TEST (ErrorCodes, EveryCodeHasItsOwnCamelCaseText)
    {
        std::set<std::string> texts;

        for (int i = 0; i <= lastCode; ++i)
        {
            std::string text = errorText ((ErrorCode) i);
            ASSERT_FALSE (text.empty()) << i;
            EXPECT_TRUE (std::islower ((unsigned char) text[0])) << text;
            EXPECT_EQ (text.find_first_not_of ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << text;
            EXPECT_TRUE (texts.insert (text).second) << text << " is used twice";
        }
    }

    TEST (ErrorCodes, RepliesAndResultsCarryTheText)
    {
        EXPECT_EQ (errorReply (ErrorCode::badStatus), R"({"result": "error", "error":"badStatus"})");
        // A reply built from the code and one built from its text give the same bytes.
        EXPECT_EQ (errorReply (ErrorCode::badStatus), errorReply (std::string ("badStatus")));
        EXPECT_EQ (resultToJson (errorResult (ErrorCode::noSuchHost)), R"({"result": "error", "error":"noSuchHost"})");
        EXPECT_EQ (errorReplyWithField (ErrorCode::unknownCmd, "cmd", std::string ("Quit")),
                   R"({"result": "error", "error":"unknownCmd","cmd":"Quit"})");
    }
}
