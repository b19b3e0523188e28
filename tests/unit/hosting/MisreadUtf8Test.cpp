#include "daw/engine/MisreadUtf8.h"

#include <gtest/gtest.h>

namespace daw::test
{

namespace
{
    /** The text as JUCE's LV2 hosting makes it from UTF-8: one character per byte. */
    juce::String misread (const juce::String& text)
    {
        juce::String result;

        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
            result << juce::String::charToString ((juce::juce_wchar) (juce::uint8) *p);

        return result;
    }

    juce::String utf8 (const char* text)   { return juce::String::fromUTF8 (text); }
}

TEST (MisreadUtf8, ReadsTextsTakenOneByteACharacterAsTheUtf8TheyWere)
{
    for (auto* text : { "Pere R\xc3\xa0" "fols Soler", "\xce\xbc-Law Compressor", "0\xc2\xb0 : 0\xc2\xb0", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x8e\xb9 Keys" })
    {
        ASSERT_NE (misread (utf8 (text)), utf8 (text));
        EXPECT_EQ (readMisreadUtf8 (misread (utf8 (text))), utf8 (text)) << text;
    }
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
    lv2.name = misread (utf8 ("\xce\xbc-Law Compressor"));
    lv2.descriptiveName = lv2.name;
    lv2.manufacturerName = misread (utf8 ("Pere R\xc3\xa0" "fols Soler"));
    lv2.category = misread (utf8 ("R\xc3\xa9verb"));
    lv2.fileOrIdentifier = misread (utf8 ("http://example.org/\xc3\xa9"));

    auto vst3 = lv2;
    vst3.pluginFormatName = "VST3";

    readMisreadUtf8 (lv2);
    EXPECT_EQ (lv2.name, utf8 ("\xce\xbc-Law Compressor"));
    EXPECT_EQ (lv2.descriptiveName, utf8 ("\xce\xbc-Law Compressor"));
    EXPECT_EQ (lv2.manufacturerName, utf8 ("Pere R\xc3\xa0" "fols Soler"));
    EXPECT_EQ (lv2.category, utf8 ("R\xc3\xa9verb"));
    EXPECT_EQ (lv2.fileOrIdentifier, misread (utf8 ("http://example.org/\xc3\xa9")));   // identifiers stay as they are

    const auto before = vst3.name;
    readMisreadUtf8 (vst3);
    EXPECT_EQ (vst3.name, before);
}

} // namespace daw::test
