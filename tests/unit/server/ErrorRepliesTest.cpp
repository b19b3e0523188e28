/*
 * Checks the exact JSON text and log line of each error reply builder, using values parsed from
 * one small request document. Each case holds a builder, the reply it must give and the one line
 * it must log, or none.
 */
#include "support/LogCapture.h"
#include "protocol/ErrorReplies.h"

#include <gtest/gtest.h>

namespace
{
    struct ReplyCase
    {
        // Every case ignores the argument, and the loop passes v to all of them.
        std::function<std::string (const RequestValue&)> build;
        std::string reply;
        juce::String logLine;  // empty: nothing is logged
    };

    TEST (ErrorReplies, TextsAndLogLines)
    {
        RequestDocument document;
        // Holds a nested array, a string with an escaped quote and a 120-character string, so that
        // echoed values show how they are shortened and escaped.
        ASSERT_TRUE (document.parse (R"({"v":[1,[2]],"s":"a\"b","long":")" + std::string (120, 'x') + "\"}"));
        auto v = document.getRoot()["v"];
        auto s = document.getRoot()["s"];
        auto longText = document.getRoot()["long"];
        // A missing key, which is echoed as null.
        auto absent = document.getRoot()["absent"];
        // Echoed strings are cut to their first 30 characters, then " ..." inside the quotes.
        auto cut = "\"" + std::string (30, 'x') + " ...\"";

        // errorReply logs nothing. errorReplyWithField logs the error, two spaces and the value in
        // parentheses, with arrays below the first level shown as [...]. badParamReply logs "Bad
        // param name: value" and adds any details in parentheses.
        const ReplyCase cases[] = {
            { [] (auto&) { return errorReply ("noCmd"); }, R"({"result": "error", "error":"noCmd"})", {} },
            { [] (auto&) { return errorReply (""); }, R"({"result": "error", "error":""})", {} },
            { [] (auto&) { return errorReplyWithField ("parsingError", "msg", "The document is empty."); },
              R"({"result": "error", "error":"parsingError","msg":"The document is empty."})",
              R"(parsingError  ("The document is empty."))" },
            { [] (auto&) { return errorReplyWithField ("exception", "str", std::string ("a\\b")); },
              R"({"result": "error", "error":"exception","str":"a\\b"})", R"(exception  ("a\\b"))" },
            { [&] (auto&) { return errorReplyWithField ("badTrack", "track", v); },
              R"({"result": "error", "error":"badTrack","track":[1,[...]]})", R"(badTrack  ([1,[...]]))" },
            { [&] (auto&) { return errorReplyWithField ("unknownCmd", "cmd", s); },
              R"({"result": "error", "error":"unknownCmd","cmd":"a\"b"})", R"(unknownCmd  ("a\"b"))" },
            { [] (auto&) { return missingParamReply ("clip, midi or audioFile"); },
              R"({"result": "error", "error":"missingParam","param":"clip, midi or audioFile"})",
              R"(missingParam  ("clip, midi or audioFile"))" },
            { [&] (auto&) { return badParamReply ("pos", absent); },
              R"({"result": "error", "error":"badParam", "param":"pos","value":null})", "Bad param pos: null" },
            { [&] (auto&) { return badParamReply ("audioFile", longText, "notAnAbsolutePath"); },
              R"({"result": "error", "error":"badParam", "param":"audioFile","value":)" + cut + R"(,"details":"notAnAbsolutePath"})",
              juce::String ("Bad param audioFile: ") + cut + " (notAnAbsolutePath)" },
        };

        for (auto& c : cases)
        {
            // A fresh capture for each case, so lines from one case do not reach the next.
            LogCapture log;
            EXPECT_EQ (c.build (v), c.reply);

            if (c.logLine.isEmpty())
                EXPECT_TRUE (log.getLines().isEmpty()) << c.reply;
            else
                EXPECT_EQ (log.getLines(), juce::StringArray (c.logLine)) << c.reply;
        }
    }
}
