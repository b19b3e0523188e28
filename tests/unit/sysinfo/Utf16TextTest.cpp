/*
 * Checks utf16ToUtf8, which converts null-terminated UTF-16 into a std::string and returns false
 * on unpaired surrogates.
 */
#include "Utf16Text.h"

#include <gtest/gtest.h>

using namespace plindor;

TEST (Utf16Text, ConvertsEveryPlane)
{
    std::string utf8;
    // The path mixes characters that encode to one, two, three and four UTF-8 bytes; the last one
    // is a surrogate pair in UTF-16.
    ASSERT_TRUE (utf16ToUtf8 (u"/tmp/v\u00E9rsion-\u4E2D-\U0001F3B5.dll", utf8));
    EXPECT_EQ (utf8, "/tmp/v\xC3\xA9rsion-\xE4\xB8\xAD-\xF0\x9F\x8E\xB5.dll");

    ASSERT_TRUE (utf16ToUtf8 (u"", utf8));
    EXPECT_EQ (utf8, "");
}

TEST (Utf16Text, LoneSurrogatesAreRejected)
{
    const char16_t highAlone[] = { u'a', 0xD83C, u'b', 0 };
    const char16_t lowAlone[] = { u'a', 0xDFB5, 0 };
    // A high surrogate followed directly by the terminator.
    const char16_t highAtEnd[] = { u'a', 0xD83C, 0 };
    std::string utf8;

    EXPECT_FALSE (utf16ToUtf8 (highAlone, utf8));
    EXPECT_FALSE (utf16ToUtf8 (lowAlone, utf8));
    EXPECT_FALSE (utf16ToUtf8 (highAtEnd, utf8));
}
