/*
 * Checks the text writers that fill fixed C buffers: MAC addresses, file versions, host names and
 * their failure messages, proxy lists from UTF-16 or narrow text, and the bounded copy, append and
 * UTF-8 prefix helpers. Outside the BoundedText tests, each buffer is a GuardedBuffer sized by the
 * writer's capacity constant, and intact() after the writes shows that none wrote past it.
 */
#include "BoundedText.h"
#include "GuardedBuffer.h"
#include "TextFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace plindor;

using plindor::test::GuardedBuffer;

TEST (MacAddressText, SixUpperCaseHexPairs)
{
    // Eight bytes are given but only the first six appear, each as a pair of uppercase hex digits.
    const std::uint8_t address[8] = { 0x00, 0x1a, 0x2B, 0xc3, 0x04, 0xFF, 0x77, 0x88 };
    GuardedBuffer out (macAddressCapacity);
    formatMacAddress (address, out.data());

    EXPECT_EQ (out.text(), "00:1A:2B:C3:04:FF");
    EXPECT_TRUE (out.intact());
}

TEST (FileVersionText, FourNumbersCutToFifteenCharacters)
{
    // Each number is one 16-bit half: 0x4A612710 gives 19041 and 10000, so "10.0.19041.10000" has
    // 16 characters and is cut to "10.0.19041.1000", while 0x47BA0546 gives exactly 15.
    const struct { std::uint32_t ms, ls; const char* expected; } cases[] = {
        { 0x000A0000, 0x4A610001, "10.0.19041.1" },
        { 0, 0, "0.0.0.0" },
        { 0x00060001, 0x1DB10000, "6.1.7601.0" },
        { 0xFFFFFFFF, 0xFFFFFFFF, "65535.65535.655" },
        { 0x000A0000, 0x47BA0546, "10.0.18362.1350" },
        { 0x000A0000, 0x4A612710, "10.0.19041.1000" },
    };

    for (const auto& c : cases)
    {
        GuardedBuffer out (fileVersionCapacity);
        formatFileVersion (c.ms, c.ls, out.data());
        EXPECT_EQ (out.text(), c.expected);
        EXPECT_TRUE (out.intact()) << c.expected;
    }
}

TEST (HostNameText, TextsAndTheirBound)
{
    GuardedBuffer out (hostNameCapacity);

    writeHostName ("studio-pc", out.data());
    EXPECT_EQ (out.text(), "studio-pc");

    // The failure texts carry the error code and end in a newline.
    writeStartupFailure (10091, out.data());
    EXPECT_EQ (out.text(), "WSAStartup failed with error: 10091\n");

    writeHostNameFailure (-1, out.data());
    EXPECT_EQ (out.text(), "gethostname failed with error: -1\n");

    // 400 characters come back cut to their first 255.
    const std::string longName (400, 'h');
    writeHostName (longName.c_str(), out.data());
    EXPECT_EQ (out.text(), longName.substr (0, 255));
    EXPECT_TRUE (out.intact());
}

TEST (ProxyListText, AsciiListsUpTo255CharactersAreCopied)
{
    GuardedBuffer out (proxyCapacity);

    EXPECT_TRUE (writeProxyList (u"http=proxy.example:3128;https=secure.example:8443", out.data()));
    EXPECT_EQ (out.text(), "http=proxy.example:3128;https=secure.example:8443");

    // 255 characters is the longest list accepted; the next test shows that 256 fails.
    const std::u16string longest (255, u'p');
    EXPECT_TRUE (writeProxyList (longest.c_str(), out.data()));
    EXPECT_EQ (out.text(), std::string (255, 'p'));

    EXPECT_TRUE (writeProxyList ("proxy:8080", out.data()));
    EXPECT_EQ (out.text(), "proxy:8080");
    EXPECT_TRUE (out.intact());
}

TEST (ProxyListText, TooLongOrNotAsciiIsAnError)
{
    const std::u16string tooLong (256, u'p');
    // Over 255 code units, or any code unit outside ASCII, fails, and the buffer then holds
    // "ERROR".
    const char16_t* wideCases[] = { tooLong.c_str(), u"pr\u00F8xy.example:80", u"proxy\u4E2D:80" };

    for (auto* list : wideCases)
    {
        GuardedBuffer out (proxyCapacity);
        EXPECT_FALSE (writeProxyList (list, out.data()));
        EXPECT_EQ (out.text(), "ERROR");
        EXPECT_TRUE (out.intact());
    }

    GuardedBuffer out (proxyCapacity);
    EXPECT_FALSE (writeProxyList (std::string (300, 'q').c_str(), out.data()));
    EXPECT_EQ (out.text(), "ERROR");
    // Narrow input with bytes above 0x7F is rejected too, rather than copied through as UTF-8.
    EXPECT_FALSE (writeProxyList ("pr\xC3\xB8xy:80", out.data()));
    EXPECT_EQ (out.text(), "ERROR");
}

TEST (BoundedText, AppendCutsAndTerminates)
{
    // Eight bytes hold seven characters and the terminator: "abc" plus the first four of "defghij"
    // fill it, and a further append changes nothing.
    char out[8];
    copyBounded (out, sizeof (out), "abc");
    appendBounded (out, sizeof (out), "defghij");
    EXPECT_STREQ (out, "abcdefg");

    appendBounded (out, sizeof (out), "more");
    EXPECT_STREQ (out, "abcdefg");
}

TEST (BoundedText, Utf8PrefixKeepsWholeCharacters)
{
    // The result is the longest prefix within the limit that ends on a character boundary: with
    // limit 3, "ab" followed by a two-byte sequence gives 2, because a third byte would split that
    // sequence.
    EXPECT_EQ (utf8PrefixLength ("abc", 5), 3u);
    EXPECT_EQ (utf8PrefixLength ("abcdef", 4), 4u);
    EXPECT_EQ (utf8PrefixLength ("ab\xC3\xA9", 3), 2u);
    EXPECT_EQ (utf8PrefixLength ("ab\xC3\xA9", 4), 4u);
    EXPECT_EQ (utf8PrefixLength ("a\xE2\x80\x94z", 3), 1u);
    EXPECT_EQ (utf8PrefixLength ("a\xF0\x9F\x8E\xB5z", 4), 1u);
    EXPECT_EQ (utf8PrefixLength ("a\xF0\x9F\x8E\xB5z", 5), 5u);
}
