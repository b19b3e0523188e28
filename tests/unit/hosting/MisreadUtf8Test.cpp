/*
 * Tests misreadUtf8 and readMisreadUtf8 as a pair. misreadUtf8 turns each byte of a text's UTF-8
 * into one character of that code. readMisreadUtf8 puts such texts back together and returns every
 * other text unchanged. The last test applies the mending to a whole PluginDescription: an LV2
 * description gets its name, descriptive name, manufacturer and category back, and no other format
 * and no fileOrIdentifier is touched.
 */
#include "daw/engine/MisreadUtf8.h"

#include <gtest/gtest.h>

namespace daw::test
{

namespace
{
    // The literals below hold UTF-8 bytes; fromUTF8 decodes them, so each comparison is between
    // real characters rather than bytes taken one per character.
    juce::String utf8 (const char* text)   { return juce::String::fromUTF8 (text); }
}

TEST (MisreadUtf8, ReadsTextsTakenOneByteACharacterAsTheUtf8TheyWere)
{
    // The first literal is split in two because a hex escape consumes every hex digit after it,
    // and the 'f' that follows is one.
    for (auto* text : { "Pere R\xc3\xa0" "fols Soler", "\xce\xbc-Law Compressor", "0\xc2\xb0 : 0\xc2\xb0", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x8e\xb9 Keys" })
    {
        // This first shows that each sample holds bytes beyond ASCII, so the round trip on the
        // next line proves something.
        ASSERT_NE (misreadUtf8 (utf8 (text)), utf8 (text));
        EXPECT_EQ (readMisreadUtf8 (misreadUtf8 (utf8 (text))), utf8 (text)) << text;
    }
}

TEST (MisreadUtf8, MisreadsTextsAsJucesLv2HostingDoesOneCharacterPerByte)
{
    EXPECT_EQ (misreadUtf8 ("Hann"), "Hann");
    EXPECT_EQ (misreadUtf8 ({}), juce::String());
    // Each byte of the two-byte sequence becomes one character whose code is that byte, so a
    // 4-character text becomes 5 characters here.
    EXPECT_EQ (misreadUtf8 (utf8 ("90\xc2\xb0")), "90" + juce::String::charToString (0xc2) + juce::String::charToString (0xb0));
    EXPECT_EQ (misreadUtf8 (utf8 ("Blackman\xe2\x80\x93Nuttall")),
               "Blackman" + juce::String::charToString (0xe2) + juce::String::charToString (0x80)
                   + juce::String::charToString (0x93) + "Nuttall");
}

TEST (MisreadUtf8, LeavesOtherTextsAsTheyAre)
{
    for (auto& text : { juce::String ("Simple Amplifier"),          // ASCII
                        juce::String(),                              // empty
                        utf8 ("Pere R\xc3\xa0" "fols Soler"),         // read properly already
                        utf8 ("\xce\xbc-Law"),                        // a character beyond one byte
                        juce::String::charToString (0xe9) + "t"      // Latin-1 bytes that are not UTF-8
                      })
        EXPECT_EQ (readMisreadUtf8 (text), text);
}

TEST (MisreadUtf8, MendsTheTextsOfLv2DescriptionsOnly)
{
    juce::PluginDescription lv2;
    lv2.pluginFormatName = "LV2";
    lv2.name = misreadUtf8 (utf8 ("\xce\xbc-Law Compressor"));
    lv2.descriptiveName = lv2.name;
    lv2.manufacturerName = misreadUtf8 (utf8 ("Pere R\xc3\xa0" "fols Soler"));
    lv2.category = misreadUtf8 (utf8 ("R\xc3\xa9verb"));
    lv2.fileOrIdentifier = misreadUtf8 (utf8 ("http://example.org/\xc3\xa9"));

    auto vst3 = lv2;
    vst3.pluginFormatName = "VST3";

    readMisreadUtf8 (lv2);
    EXPECT_EQ (lv2.name, utf8 ("\xce\xbc-Law Compressor"));
    EXPECT_EQ (lv2.descriptiveName, utf8 ("\xce\xbc-Law Compressor"));
    EXPECT_EQ (lv2.manufacturerName, utf8 ("Pere R\xc3\xa0" "fols Soler"));
    EXPECT_EQ (lv2.category, utf8 ("R\xc3\xa9verb"));
    EXPECT_EQ (lv2.fileOrIdentifier, misreadUtf8 (utf8 ("http://example.org/\xc3\xa9")));   // identifiers stay as they are

    // The VST3 copy holds the same misread texts; only its format name differs, and that alone
    // keeps it from being mended.
    const auto before = vst3.name;
    readMisreadUtf8 (vst3);
    EXPECT_EQ (vst3.name, before);
}

} // namespace daw::test
