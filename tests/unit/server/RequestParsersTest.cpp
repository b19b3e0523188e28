/*
 * Unit tests for the parameter parsers that the request readers share: positions, time units,
 * track ids and track kinds, plus base64 decoding. Each parser case wraps the value text in Param
 * and calls the parser with an output preset to a marker value. It then checks both the returned
 * flag and that a failed parse leaves the marker in place. Base64 is checked as a plain
 * text-to-bytes function.
 */
#include "server/request/Base64.h"
#include "server/request/RequestParsers.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace
{
    /** Parses "[<valueText>]" and hands out its element, keeping the document alive. */
    struct Param
    {
        // The array wrapper lets a bare number, string or null be tested, since a document root
        // must be an object or an array.
        explicit Param (const std::string& valueText)
        {
            EXPECT_TRUE (document.parse ("[" + valueText + "]")) << valueText;
        }

        RequestValue value() const  { return document.getRoot()[0]; }

        RequestDocument document;
    };

    // Every failing position case must leave this value in the output.
    const Position untouchedPosition { -99.0, TimeUnit::milliseconds };

    struct PositionCase { const char* text; std::optional<Position> expected; };

    class ParsePositionTest : public testing::TestWithParam<PositionCase> {};

    TEST_P (ParsePositionTest, AcceptedForms)
    {
        Param p (GetParam().text);
        auto out = untouchedPosition;
        auto ok = parsePosition (p.value(), out, TimeUnit::seconds);

        EXPECT_EQ (ok, GetParam().expected.has_value()) << GetParam().text;
        // For failures the expected value falls back to the preset, so this also shows that a
        // failed parse writes nothing.
        EXPECT_EQ (out, GetParam().expected.value_or (untouchedPosition)) << GetParam().text;
    }

    INSTANTIATE_TEST_SUITE_P (Values, ParsePositionTest, testing::Values (
        PositionCase { "2", Position { 2.0, TimeUnit::seconds } },
        PositionCase { "-1.5", Position { -1.5, TimeUnit::seconds } },
        PositionCase { "[2,\"beats\"]", Position { 2.0, TimeUnit::beats } },
        PositionCase { "[2,\"b\"]", Position { 2.0, TimeUnit::beats } },
        PositionCase { "[2.5,\"ms\"]", Position { 2.5, TimeUnit::milliseconds } },
        PositionCase { "[8,\"s\"]", Position { 8.0, TimeUnit::seconds } },
        PositionCase { "[2]", std::nullopt },
        PositionCase { "[2,\"bars\"]", std::nullopt },
        PositionCase { "[2,\"S\"]", std::nullopt },
        PositionCase { "[2,\"s\\u0000x\"]", Position { 2.0, TimeUnit::seconds } },
        PositionCase { "\"2\"", std::nullopt },
        PositionCase { "[\"2\",\"s\"]", std::nullopt },
        PositionCase { "[2,\"s\",3]", std::nullopt },
        PositionCase { "null", std::nullopt },
        PositionCase { "true", std::nullopt },
        PositionCase { "{}", std::nullopt }));

    TEST (ParsePosition, BareNumberTakesTheDefaultUnit)
    {
        Param p ("8");
        Position out;
        // The default unit is the caller's, beats here, not a fixed one.
        ASSERT_TRUE (parsePosition (p.value(), out, TimeUnit::beats));
        EXPECT_EQ (out, (Position { 8.0, TimeUnit::beats }));
    }

    struct UnitCase { const char* text; std::optional<TimeUnit> expected; };

    class ParseTimeUnitTest : public testing::TestWithParam<UnitCase> {};

    TEST_P (ParseTimeUnitTest, AcceptedForms)
    {
        Param p (GetParam().text);
        auto out = TimeUnit::milliseconds;
        auto ok = parseTimeUnit (p.value(), out, TimeUnit::beats);

        EXPECT_EQ (ok, GetParam().expected.has_value()) << GetParam().text;
        EXPECT_EQ (out, GetParam().expected.value_or (TimeUnit::milliseconds)) << GetParam().text;
    }

    // null and true both select the default unit, while false and a number are refused.
    INSTANTIATE_TEST_SUITE_P (Values, ParseTimeUnitTest, testing::Values (
        UnitCase { "null", TimeUnit::beats },
        UnitCase { "true", TimeUnit::beats },
        UnitCase { "\"s\"", TimeUnit::seconds },
        UnitCase { "\"ms\"", TimeUnit::milliseconds },
        UnitCase { "\"b\"", TimeUnit::beats },
        UnitCase { "\"beats\"", TimeUnit::beats },
        UnitCase { "false", std::nullopt },
        UnitCase { "\"bars\"", std::nullopt },
        UnitCase { "1", std::nullopt }));

    struct TrackCase { const char* text; bool allowAll; std::optional<TrackId> expected; };

    class ParseTrackIdTest : public testing::TestWithParam<TrackCase> {};

    TEST_P (ParseTrackIdTest, AcceptedForms)
    {
        Param p (GetParam().text);
        // No accepted row produces 12345, so it marks an untouched output.
        TrackId out = 12345;
        auto ok = parseTrackId (p.value(), out, GetParam().allowAll);

        EXPECT_EQ (ok, GetParam().expected.has_value()) << GetParam().text;
        EXPECT_EQ (out, GetParam().expected.value_or (12345)) << GetParam().text;
    }

    // "aN" maps to 1000 + N and "bN" to 2000 + N, and a suffix that is not a number reads as 0, so
    // "abc" gives 1000. A huge negative suffix gives 1000 + INT_MIN, while "b2147483647" is
    // refused. A bare prefix, upper case, or text cut by a NUL is refused. "all" gives -1 only
    // with allowAll, and a plain -1 or 3.0 is refused.
    INSTANTIATE_TEST_SUITE_P (Values, ParseTrackIdTest, testing::Values (
        TrackCase { "\"a2\"", false, 1002 },
        TrackCase { "\"b0\"", false, 2000 },
        TrackCase { "\"click\"", false, -2 },
        TrackCase { "7", false, 7 },
        TrackCase { "0", false, 0 },
        TrackCase { "\"all\"", true, -1 },
        TrackCase { "\"all\"", false, std::nullopt },
        TrackCase { "\"abc\"", false, 1000 },
        TrackCase { "\"a-3\"", false, 997 },
        TrackCase { "\"a7\"", false, 1007 },
        TrackCase { "\"b-1\"", false, 1999 },
        TrackCase { "\"a9999\"", false, 10999 },
        TrackCase { "\"a\"", false, std::nullopt },
        TrackCase { "\"b\"", false, std::nullopt },
        TrackCase { "\"A2\"", false, std::nullopt },
        TrackCase { "\"b\\u00002\"", false, std::nullopt },
        TrackCase { "\"b2147483647\"", false, std::nullopt },
        TrackCase { "\"a-99999999999\"", false, 1000 + INT_MIN },
        TrackCase { "3.0", false, std::nullopt },
        TrackCase { "-1", true, std::nullopt },
        TrackCase { "null", true, std::nullopt },
        TrackCase { "true", true, std::nullopt }));

    struct KindCase { const char* text; std::optional<TrackKind> expected; };

    class ParseTrackKindTest : public testing::TestWithParam<KindCase> {};

    TEST_P (ParseTrackKindTest, AcceptedForms)
    {
        Param p (GetParam().text);
        auto out = TrackKind::click;
        auto ok = parseTrackKind (p.value(), out, TrackKind::midi);

        EXPECT_EQ (ok, GetParam().expected.has_value()) << GetParam().text;

        // On failure the output must still hold the preset click value.
        if (ok)
            EXPECT_EQ (out, *GetParam().expected) << GetParam().text;
        else
            EXPECT_EQ (out, TrackKind::click) << GetParam().text;
    }

    // null selects the default kind; names are case-sensitive, and numbers or booleans are
    // refused.
    INSTANTIATE_TEST_SUITE_P (Values, ParseTrackKindTest, testing::Values (
        KindCase { "null", TrackKind::midi },
        KindCase { "\"midi\"", TrackKind::midi },
        KindCase { "\"audio\"", TrackKind::audio },
        KindCase { "\"click\"", TrackKind::click },
        KindCase { "\"Audio\"", std::nullopt },
        KindCase { "1", std::nullopt },
        KindCase { "true", std::nullopt }));

    struct Base64Case { std::string text; std::string bytes; };

    class Base64Test : public testing::TestWithParam<Base64Case> {};

    TEST_P (Base64Test, Decodes)
    {
        EXPECT_EQ (base64Decode (GetParam().text), GetParam().bytes) << GetParam().text;
    }

    // Padding is optional, and a trailing lone character that cannot complete a byte is dropped.
    // "-_.," decode to the same bytes as "+/+/". A newline is not skipped, so "TW\nFu" does not
    // give "Man".
    INSTANTIATE_TEST_SUITE_P (Texts, Base64Test, testing::Values (
        Base64Case { "", "" },
        Base64Case { "TVRoZA==", "MThd" },
        Base64Case { "TVRoZA", "MThd" },
        Base64Case { "TWFu", "Man" },
        Base64Case { "TWE=", "Ma" },
        Base64Case { "TWE", "Ma" },
        Base64Case { "TQ==", "M" },
        Base64Case { "TWFuT", "Man" },
        Base64Case { "====", "" },
        Base64Case { "-_.,", std::string ("\xfb\xff\xbf", 3) },
        Base64Case { "+/+/", std::string ("\xfb\xff\xbf", 3) },
        Base64Case { "AAAA", std::string ("\0\0\0", 3) },
        Base64Case { "TW\nFu", std::string ("M`\x05", 3) }));
}
