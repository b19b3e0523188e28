/*
 * Pins down the exact bytes of the small JSON writers: quoting, reply envelopes, the two number
 * formats, device and setup records, comma-separated lists, atoi-like integer parsing and position
 * text. Each test compares against literal text, so any change in spacing, escaping or number
 * format shows up here. The envelope writers put a blank after "result":, while the device records
 * contain no blanks at all.
 */
#include "engine/json/DeviceJson.h"
#include "protocol/IntText.h"
#include "protocol/JsonQuote.h"
#include "protocol/ReplyJson.h"
#include "engine/Position.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace
{
    struct QuoteCase { std::string text; std::string quoted; };

    class QuoteJsonTest : public testing::TestWithParam<QuoteCase> {};

    // All three quoteJson overloads and the streaming writer must agree on every case.
    TEST_P (QuoteJsonTest, EscapesOnlyQuoteAndBackslash)
    {
        auto& c = GetParam();
        EXPECT_EQ (quoteJson (c.text), c.quoted);
        EXPECT_EQ (quoteJson (c.text.c_str()), c.quoted);
        // The juce::String is built from the raw bytes with an explicit length, so the non-ASCII
        // and control-byte cases reach quoteJson unchanged.
        EXPECT_EQ (quoteJson (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())), c.quoted);

        std::ostringstream out;
        writeQuotedJson (out, c.text);
        EXPECT_EQ (out.str(), c.quoted);
    }

    // Newline, tab, carriage return, other control bytes and non-ASCII bytes all pass through raw;
    // only the quote and the backslash get a backslash in front.
    INSTANTIATE_TEST_SUITE_P (Texts, QuoteJsonTest, testing::Values (
        QuoteCase { "a\"b", "\"a\\\"b\"" },
        QuoteCase { "\\", "\"\\\\\"" },
        QuoteCase { "", "\"\"" },
        QuoteCase { "line\nfeed\ttab\r", "\"line\nfeed\ttab\r\"" },
        QuoteCase { "\xc3\xa9\xc3\xbc", "\"\xc3\xa9\xc3\xbc\"" },
        QuoteCase { "\x7f\x01", "\"\x7f\x01\"" }));

    TEST (ReplyJson, EnvelopeTextsAreExact)
    {
        EXPECT_EQ (okReply(), "{\"result\": \"ok\"}");
        // Counting from the literal above, the text is 16 characters with exactly one blank after
        // the colon, so an added blank or a trailing newline fails here.
        EXPECT_EQ (okReply().size(), 16u);
        // dataReply inserts its argument unquoted, so the caller must supply ready JSON text.
        EXPECT_EQ (dataReply ("true"), "{\"result\": true}");
        EXPECT_EQ (errorReply (std::string ("badJson")), "{\"result\": \"error\", \"error\":\"badJson\"}");
        // An empty error text still produces the error field, holding an empty quoted string.
        EXPECT_EQ (errorReply (std::string()), "{\"result\": \"error\", \"error\":\"\"}");
        EXPECT_EQ (resultToJson (juce::Result::ok()), "{\"result\": \"ok\"}");
        EXPECT_EQ (resultToJson (juce::Result::fail ("noSuchHost")), "{\"result\": \"error\", \"error\":\"noSuchHost\"}");

        std::ostringstream out;
        // The streaming overload escapes the quote inside the failure message.
        resultToJson (out, juce::Result::fail ("a\"b"));
        EXPECT_EQ (out.str(), "{\"result\": \"error\", \"error\":\"a\\\"b\"}");
    }

    struct NumberCase { double value; const char* streamText; const char* fixedText; };

    class NumberFormatTest : public testing::TestWithParam<NumberCase> {};

    TEST_P (NumberFormatTest, StreamAndFixedFormats)
    {
        auto& c = GetParam();
        std::ostringstream out;
        // Default stream output uses six significant digits and switches to exponent form for
        // large or tiny values. For example, 1234567 becomes 1.23457e+06 and 1e-05 stays in
        // exponent form.
        out << c.value;
        EXPECT_EQ (out.str(), c.streamText);
        // toFixedText always prints six digits after the point, so 1e-05 becomes 0.000010 and
        // 1234567 is written in full.
        EXPECT_EQ (toFixedText (c.value), c.fixedText);
    }

    INSTANTIATE_TEST_SUITE_P (Doubles, NumberFormatTest, testing::Values (
        NumberCase { 44100.0, "44100", "44100.000000" },
        NumberCase { 0.25, "0.25", "0.250000" },
        NumberCase { 1.0 / 3.0, "0.333333", "0.333333" },
        NumberCase { 1234567.0, "1.23457e+06", "1234567.000000" },
        NumberCase { 1e-05, "1e-05", "0.000010" },
        NumberCase { -4.0, "-4", "-4.000000" }));

    TEST (DeviceJson, RecordsAreWrittenWithoutBlanks)
    {
        struct Case { std::function<void (std::ostream&)> write; std::string expected; };

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = "In";
        setup.outputDeviceName = "Out";
        setup.sampleRate = 48000.0;
        setup.bufferSize = 512;

        // Device names are left empty here, to show that empty names are still written as empty
        // strings.
        juce::AudioDeviceManager::AudioDeviceSetup unset;
        unset.sampleRate = 44100.0;
        unset.bufferSize = 256;

        // The juce::MidiDeviceInfo overload writes no active field, unlike MidiDeviceEntry. The
        // two numbers in the AudioDeviceEntry are not written. The sample rate appears in stream
        // format, so 48000.0 prints as 48000.
        const Case cases[] = {
            { [] (auto& o) { writeStringListJson (o, {}); }, "[]" },
            { [] (auto& o) { writeStringListJson (o, { "ALSA", "JA\"CK" }); }, "[\"ALSA\",\"JA\\\"CK\"]" },
            { [] (auto& o) { writeMidiDeviceJson (o, MidiDeviceEntry { "Keys", "id-1", true }); },
              "{\"type\":\"midi\",\"name\":\"Keys\",\"id\":\"id-1\",\"active\":true}" },
            { [] (auto& o) { writeMidiDeviceJson (o, MidiDeviceEntry { "K\\s", "", false }); },
              "{\"type\":\"midi\",\"name\":\"K\\\\s\",\"id\":\"\",\"active\":false}" },
            { [] (auto& o) { writeMidiDeviceJson (o, juce::MidiDeviceInfo ("Keys", "id-2")); },
              "{\"type\":\"midi\",\"name\":\"Keys\",\"id\":\"id-2\"}" },
            { [] (auto& o) { writeAudioDeviceJson (o, AudioDeviceEntry { "system", 5, 7 }); },
              "{\"type\":\"audio\",\"name\":\"system\"}" },
            { [] (auto& o) { writeAudioDeviceJson (o, AudioChannelEntry { "Left", true }); },
              "{\"name\":\"Left\",\"active\":true}" },
            { [&setup] (auto& o) { writeAudioSetupJson (o, setup); },
              "{\"inputDevice\":\"In\",\"outputDevice\":\"Out\",\"bufferSize\":512,\"sampleRate\":48000}" },
            { [&unset] (auto& o) { writeAudioSetupJson (o, unset); },
              "{\"inputDevice\":\"\",\"outputDevice\":\"\",\"bufferSize\":256,\"sampleRate\":44100}" },
        };

        for (auto& c : cases)
        {
            std::ostringstream out;
            c.write (out);
            EXPECT_EQ (out.str(), c.expected);
        }
    }

    TEST (DeviceJson, ListsAreCommaSeparated)
    {
        // An empty array gives []. Two entries get one comma between them and none after the last.
        EXPECT_EQ (toJson (juce::Array<AudioChannelEntry>()), "[]");
        EXPECT_EQ (toJson (juce::Array<AudioChannelEntry> ({ AudioChannelEntry { "L", true }, AudioChannelEntry { "R", false } })),
                   "[{\"name\":\"L\",\"active\":true},{\"name\":\"R\",\"active\":false}]");
        EXPECT_EQ (toJson (juce::Array<AudioDeviceEntry> ({ AudioDeviceEntry { "a" }, AudioDeviceEntry { "b" } })),
                   "[{\"type\":\"audio\",\"name\":\"a\"},{\"type\":\"audio\",\"name\":\"b\"}]");
        EXPECT_EQ (toJson (juce::Array<MidiDeviceEntry> ({ MidiDeviceEntry { "m", "i", false } })),
                   "[{\"type\":\"midi\",\"name\":\"m\",\"id\":\"i\",\"active\":false}]");
        // A lone juce::String is written as a quoted, escaped JSON string.
        EXPECT_EQ (toJson (juce::String ("x\"y")), "\"x\\\"y\"");
    }

    TEST (IntText, ParseIntOrReadsLikeAtoi)
    {
        struct Case { const char* text; int expected; };

        // Trailing non-digits are ignored, leading blanks and a sign are accepted, text with no
        // digits gives 0, and values beyond the int range clamp to INT_MAX or INT_MIN.
        const Case cases[] = {
            { "1234", 1234 }, { "12ab", 12 }, { "abc", 0 }, { "  -7", -7 }, { "+5", 5 }, { "-", 0 },
            { "99999999999999999999", INT_MAX }, { "-99999999999999999999", INT_MIN },
            { "2147483647", INT_MAX }, { "-2147483648", INT_MIN },
        };

        for (auto& c : cases)
            EXPECT_EQ (parseIntOr (c.text, 42), c.expected) << c.text;

        // An empty argument yields the fallback 42, unlike "abc", which yields 0.
        EXPECT_EQ (parseIntOr ({}, 42), 42);
    }

    TEST (PositionText, SixDecimalsAndUnitWord)
    {
        // toString prints six decimals, a blank and a unit word (s, beats or ms), also for zero
        // and negative values.
        EXPECT_EQ ((Position { 12.5, TimeUnit::seconds }.toString()), "12.500000 s");
        EXPECT_EQ ((Position { 8.0, TimeUnit::beats }.toString()), "8.000000 beats");
        EXPECT_EQ ((Position { 0.0, TimeUnit::seconds }.toString()), "0.000000 s");
        EXPECT_EQ ((Position { -1.5, TimeUnit::milliseconds }.toString()), "-1.500000 ms");
    }
}
