/*
 * Exercises the request parser and the values it hands out. RequestDocument parses the text and
 * owns the parsed storage; RequestValue reads kinds, members and elements through it; helper
 * functions compare values and render them as full JSON or as shortened text. The tests pin the
 * limits on nesting depth, value count, surrogates, number range and memory, together with the
 * exact error message for each failure.
 */
#include "protocol/RequestLimits.h"
#include "protocol/RequestValue.h"
#include "protocol/RequestValueText.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace
{
    /** Parses a request text that must be valid and keeps the document alive with the value. */
    struct Parsed
    {
        explicit Parsed (const std::string& text)
        {
            // This check is non-fatal, so a failed parse is reported with the text and the parser
            // message, and the test then continues on the failed document.
            EXPECT_TRUE (document.parse (text)) << text << ": " << document.getErrorMessage();
        }

        RequestValue root() const  { return document.getRoot(); }

        RequestDocument document;
    };

    struct KindCase { const char* text; RequestValue::Kind kind; };

    class NumberKindTest : public testing::TestWithParam<KindCase> {};

    TEST_P (NumberKindTest, IntegerOnlyWithoutFractionOrExponentWithin32Bits)
    {
        // Each case is wrapped in an array because the test reads the element at index 0.
        Parsed p (std::string ("[") + GetParam().text + "]");
        EXPECT_EQ (p.root()[0].getKind(), GetParam().kind) << GetParam().text;
    }

    // A number has integer kind only if it has no fraction or exponent and lies in the 32-bit
    // signed range. So 2147483648 and -2147483649, one past each end, become real, and so do 3.0
    // and 1e2 even though their values are whole.
    INSTANTIATE_TEST_SUITE_P (Numbers, NumberKindTest, testing::Values (
        KindCase { "3", RequestValue::Kind::integer },
        KindCase { "-3", RequestValue::Kind::integer },
        KindCase { "2147483647", RequestValue::Kind::integer },
        KindCase { "-2147483648", RequestValue::Kind::integer },
        KindCase { "2147483648", RequestValue::Kind::real },
        KindCase { "-2147483649", RequestValue::Kind::real },
        KindCase { "99999999999999999999999", RequestValue::Kind::real },
        KindCase { "3.0", RequestValue::Kind::real },
        KindCase { "1e2", RequestValue::Kind::real },
        KindCase { "null", RequestValue::Kind::null },
        KindCase { "true", RequestValue::Kind::trueValue },
        KindCase { "false", RequestValue::Kind::falseValue },
        KindCase { "\"s\"", RequestValue::Kind::string },
        KindCase { "[]", RequestValue::Kind::array },
        KindCase { "{}", RequestValue::Kind::object }));

    TEST (RequestValue, AbsentKeysAndWrongKindsReadAsNull)
    {
        Parsed p (R"({"a":1,"n":null})");
        // A missing key, a stored null, a key lookup on a number and an index into a number all
        // read as null instead of failing.
        EXPECT_TRUE (p.root()["missing"].isNull());
        EXPECT_TRUE (p.root()["n"].isNull());
        EXPECT_TRUE (p.root()["a"]["x"].isNull());
        EXPECT_TRUE (p.root()["a"][0].isNull());
        EXPECT_EQ (p.root()["a"].getInteger(), 1);
        // getString on a null returns an empty string.
        EXPECT_EQ (p.root()["n"].getString(), std::string());
    }

    TEST (RequestValue, StringComparisonsEndAtFirstNul)
    {
        Parsed p (R"({"cmd":"echo\u0000tail","cmd\u0000x":"other"})");
        auto cmd = p.root()["cmd"];
        // equalsString stops at the first NUL, so "echo" matches even though the stored value is
        // longer.
        EXPECT_TRUE (equalsString (cmd, "echo"));
        // The stored length still counts all nine bytes: four letters, the NUL and four more.
        EXPECT_EQ (cmd.getStringLength(), 9u);
        EXPECT_EQ (cmd.toStdString(), std::string ("echo\0tail", 9));
        // Looking up "cmd" still finds the value equal to "echo", not "other", which is stored
        // under the key that differs only after a NUL.
        EXPECT_TRUE (equalsString (p.root()["cmd"], "echo"));
    }

    TEST (RequestValue, ValueTests)
    {
        Parsed p (R"([3, 3.0, 2.5, "3", null, true])");
        auto v = p.root();

        // equalsInt compares numerically, so the real 3.0 matches 3, but 2.5 and the string "3" do
        // not.
        EXPECT_TRUE (equalsInt (v[0], 3));
        EXPECT_TRUE (equalsInt (v[1], 3));
        EXPECT_FALSE (equalsInt (v[2], 3));
        EXPECT_FALSE (equalsInt (v[3], 3));
        EXPECT_TRUE (isLessThan (v[2], 3));
        EXPECT_FALSE (isLessThan (v[0], 3));
        EXPECT_TRUE (isAtMost (v[0], 3));
        EXPECT_TRUE (isGreaterThan (v[0], 2.5));
        EXPECT_TRUE (isAtLeast (v[2], 2.5));
        // Comparisons on a non-number are false, so the string "3" is not even at least 0.
        EXPECT_FALSE (isAtLeast (v[3], 0));
        EXPECT_EQ (numberOr (v[2], 7), 2.5);
        EXPECT_EQ (numberOr (v[0], 7), 3.0);
        // numberOr gives the fallback for a string, a null or true, and widens an integer to
        // double.
        EXPECT_EQ (numberOr (v[3], 7), 7.0);
        EXPECT_EQ (numberOr (v[4], 7), 7.0);
        EXPECT_EQ (numberOr (v[5], 7), 7.0);
        // equalsString does not turn a number into text.
        EXPECT_FALSE (equalsString (v[0], "3"));
        EXPECT_TRUE (equalsString (v[3], "3"));
    }

    TEST (RequestDocument, ParserMessagesAreKept)
    {
        struct Case { std::string text; const char* message; };

        // Each case checks the parser's exact message and that it fits in 127 bytes. A raw control
        // byte inside a string is reported as an invalid escape, not as bad encoding.
        const Case cases[] = {
            { "", "The document is empty." },
            { "{", "Missing a name for object member." },
            { "{\"a\":1", "Missing a comma or '}' after an object member." },
            { "{\"a\":\"\xff\"}", "Invalid encoding in string." },
            { "{\"a\":\"\x01\"}", "Invalid escape character in string." },
            { "{} x", "The document root must not be followed by other values." },
            { "[1e400]", "Number too big to be stored in double." },
        };

        for (auto& c : cases)
        {
            RequestDocument d;
            EXPECT_FALSE (d.parse (c.text)) << c.text;
            EXPECT_EQ (d.getErrorMessage(), c.message) << c.text;
            EXPECT_LE (d.getErrorMessage().size(), 127u);
        }
    }

    TEST (RequestDocument, NestingUpToTheLimitParsesAndDeeperIsRefusedWithoutRecursion)
    {
        const int limit = RequestLimits::maximumNestingDepth;
        // Opens depth brackets and then closes them, so nested(2) is "[[]]", two levels of arrays.
        const auto nested = [] (int depth) { return std::string (depth, '[') + std::string (depth, ']'); };

        RequestDocument d;
        ASSERT_TRUE (d.parse (nested (limit)));
        // At exactly the limit, the document still renders back to its input byte for byte.
        EXPECT_EQ (valueToJson (d.getRoot()), nested (limit));
        // At depth 1, the short text expands the outer array and collapses the array inside it to
        // [...].
        EXPECT_EQ (valueToShortText (d.getRoot(), 1), "[[...]]");

        // Both one level past the limit and 200000 levels must be refused with the depth message,
        // without the process running out of stack.
        for (int depth : { limit + 1, 200000 })
        {
            RequestDocument deep;
            EXPECT_FALSE (deep.parse (nested (depth)));
            EXPECT_EQ (deep.getErrorMessage(), "The request nests deeper than 64 levels.");
            // A refused parse leaves the root null.
            EXPECT_TRUE (deep.getRoot().isNull());
        }

        std::string objects;
        // Wraps the value 1 in limit+1 nested objects, so objects count toward the depth as arrays
        // do. The document d is reused after its successful parse.
        for (int i = 0; i <= limit; ++i)
            objects += "{\"a\":";
        objects += "1" + std::string (limit + 1, '}');
        EXPECT_FALSE (d.parse (objects));
        EXPECT_EQ (d.getErrorMessage(), "The request nests deeper than 64 levels.");
    }

    TEST (RequestDocument, LoneSurrogatesAndNumbersBeyondDoublesAreRefused)
    {
        struct Case { std::string text; const char* message; };

        // Each surrogate case has an escape that is not part of a high-then-low pair, either in a
        // value or in a key. The raw-byte case is caught by the encoding check instead. The number
        // cases lie just past the largest double or have too many digits to fit one.
        const Case cases[] = {
            { "{\"a\":\"\\udc00\"}", "The surrogate pair in string is invalid." },
            { "{\"a\":\"x\\udfffy\"}", "The surrogate pair in string is invalid." },
            { "{\"\\udc00\":1}", "The surrogate pair in string is invalid." },
            { "[\"\\ud800\"]", "The surrogate pair in string is invalid." },
            { "[\"\\ud800\\u0041\"]", "The surrogate pair in string is invalid." },
            { "[\"\\udc00\\ud800\"]", "The surrogate pair in string is invalid." },
            { "[\"\xed\xb0\x80\"]", "Invalid encoding in string." },
            { "[1.7976931348623159e308]", "Number too big to be stored in double." },
            { "[-1.7976931348623159e308]", "Number too big to be stored in double." },
            { "{\"cmd\":\"echo\",\"x\":1e309}", "Number too big to be stored in double." },
            { "[" + std::string (400, '9') + "]", "Number too big to be stored in double." },
        };

        for (auto& c : cases)
        {
            RequestDocument d;
            EXPECT_FALSE (d.parse (c.text)) << c.text;
            EXPECT_EQ (d.getErrorMessage(), c.message) << c.text;
        }

        // What stays allowed: a proper pair, the largest double, and the same letters unescaped.
        RequestDocument d;
        // The largest double and its negative are accepted, 4.9e-324 is the smallest positive
        // subnormal, and 1e-400 underflows quietly to zero instead of being refused.
        ASSERT_TRUE (d.parse ("[\"\\ud83d\\ude00\",1.7976931348623157e308,-1.7976931348623157e308,4.9e-324,1e-400]"));
        EXPECT_EQ (d.getRoot()[0].toStdString(), "\xf0\x9f\x98\x80");
        EXPECT_EQ (d.getRoot()[1].getNumber(), std::numeric_limits<double>::max());
        EXPECT_EQ (d.getRoot()[2].getNumber(), -std::numeric_limits<double>::max());
        EXPECT_EQ (d.getRoot()[4].getNumber(), 0.0);
    }

    TEST (RequestDocument, MoreValuesThanTheLimitAreRefused)
    {
        const auto limit = RequestLimits::maximumRequestValues;
        // zeros(n) writes n-1 zeros inside one array, so the text holds n values; for example,
        // zeros(3) is "[0,0]", the array plus two numbers.
        auto zeros = [] (std::size_t n)
        {
            std::string text = "[";
            for (std::size_t i = 1; i < n; ++i)   // the array itself is one value
                text += i == 1 ? "0" : ",0";
            return text + "]";
        };

        RequestDocument d;
        ASSERT_TRUE (d.parse (zeros (limit)));
        // size counts only elements, so it is one less than the number of values.
        EXPECT_EQ (d.getRoot().size(), limit - 1);

        EXPECT_FALSE (d.parse (zeros (limit + 1)));
        EXPECT_EQ (d.getErrorMessage(), "The request holds more than 4194304 values.");
    }

    struct TextCase { std::string request; std::string json; std::string shortText; };

    class ValueTextTest : public testing::TestWithParam<TextCase> {};

    TEST_P (ValueTextTest, FullAndShortTexts)
    {
        Parsed p (GetParam().request);
        EXPECT_EQ (valueToJson (p.root()), GetParam().json);
        EXPECT_EQ (valueToShortText (p.root()), GetParam().shortText);
    }

    // Object keys come out sorted by length first and then by byte value, so c precedes ab and Z
    // precedes a. Reals always get six decimals while integers stay plain, and the short text
    // collapses any array or object nested inside the top value.
    INSTANTIATE_TEST_SUITE_P (Values, ValueTextTest, testing::Values (
        TextCase { R"({"cmd":"echo","a":1})", R"({"a":1,"cmd":"echo"})", R"({"a":1,"cmd":"echo"})" },
        TextCase { R"({"cmd":"echo","b":[1,2.5]})", R"({"b":[1,2.500000],"cmd":"echo"})", R"({"b":[...],"cmd":"echo"})" },
        TextCase { R"({"bb":1,"ab":2,"c":3,"ba":4})", R"({"c":3,"ab":2,"ba":4,"bb":1})", R"({"c":3,"ab":2,"ba":4,"bb":1})" },
        TextCase { R"({"Z":1,"a":2})", R"({"Z":1,"a":2})", R"({"Z":1,"a":2})" },
        TextCase { R"([1,[2,3],{"k":4}])", R"([1,[2,3],{"k":4}])", R"([1,[...],{...}])" },
        TextCase { R"([3.0,-3,0.5,null,true,false])", R"([3.000000,-3,0.500000,null,true,false])", R"([3.000000,-3,0.500000,null,true,false])" },
        TextCase { R"(["a\"b\\c\nd\u00e9"])", "[\"a\\\"b\\\\c\nd\xc3\xa9\"]", "[\"a\\\"b\\\\c\nd\xc3\xa9\"]" },
        TextCase { R"({})", R"({})", R"({})" },
        TextCase { R"([])", R"([])", R"([])" }));

    TEST (ValueText, LongStringsAreCutToThirtyBytes)
    {
        auto make = [] (size_t n) { return std::string (n, 'a'); };

        struct Case { size_t length; std::string shortText; };

        // Strings of 99 bytes stay whole. From 100 bytes on, the short text keeps the first 30
        // bytes and appends " ...", while the full JSON is not cut.
        const Case cases[] = {
            { 99, "\"" + make (99) + "\"" },
            { 100, "\"" + make (30) + " ...\"" },
            { 120, "\"" + make (30) + " ...\"" },
        };

        for (auto& c : cases)
        {
            Parsed p ("[\"" + make (c.length) + "\"]");
            EXPECT_EQ (valueToShortText (p.root()[0]), c.shortText);
            EXPECT_EQ (valueToJson (p.root()[0]), "\"" + make (c.length) + "\"");
        }
    }

    TEST (ValueText, DepthZeroAndStreamInsertion)
    {
        Parsed p (R"({"x":[1]})");
        // Depth 0 collapses even the top object, and depth 2 shows this document in full.
        EXPECT_EQ (valueToShortText (p.root(), 0), "{...}");
        EXPECT_EQ (valueToShortText (p.root(), 2), R"({"x":[1]})");

        std::ostringstream out;
        // Stream insertion gives the same collapsed form as the default short text.
        out << p.root();
        EXPECT_EQ (out.str(), R"({"x":[...]})");
    }
}

#include <sys/resource.h>

namespace
{
    /** Runs in a child process: with the address space capped, a request that needs more memory
        than is left must fail to parse with "out of memory" instead of crashing. */
    void parseUnderMemoryCap()
    {
        // The 64 MiB text is built before the cap is set, so only the parser's own copy has to fit
        // in the space that is left.
        const std::string text = "[\"" + std::string (64 * 1024 * 1024, 'x') + "\"]";

        rlimit cap {};
        getrlimit (RLIMIT_AS, &cap);
        // Only the soft limit is lowered below; the hard limit is kept as it was, and lowering the
        // soft limit needs no privileges.
        rlimit tight { 0, cap.rlim_max };

        // The current size plus a little, so the parser cannot copy the string.
        long pages = 0;
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            // The first field of statm is the total program size in pages. If it cannot be read,
            // pages stays 0 and the cap becomes 32 MiB alone.
            if (std::fscanf (statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose (statm);
        }

        // 32 MiB of headroom is half the string's size, too little for a second copy of it.
        tight.rlim_cur = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + 32 * 1024 * 1024;
        setrlimit (RLIMIT_AS, &tight);

        RequestDocument d;
        auto ok = d.parse (text);
        // _Exit ends the child at once. It exits with 0 only when the parse failed and reported
        // "out of memory"; a crash or any other result fails the death test.
        std::_Exit (! ok && d.getErrorMessage() == "out of memory" ? 0 : 1);
    }

    TEST (RequestDocumentDeathTest, ARequestTooLargeForMemoryFailsToParse)
    {
        // In the threadsafe style, the child re-executes the test binary instead of forking the
        // running process as it is.
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (parseUnderMemoryCap(), testing::ExitedWithCode (0), "");
    }
}
