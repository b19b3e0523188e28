/*
 * Runs readValueTreeXml over a table of texts and checks three things for each: its result, that
 * it gives a reason exactly when it refuses, and that a refusal leaves the output tree as it was.
 * Helper builders make texts that sit at, or one step beyond, the RequestLimits values for nesting
 * depth, attribute count and distinct names. Two further tests check the reader against JUCE's own
 * writer and reader, and check how it resolves references and keeps child order.
 */
#include "server/request/ValueTreeXml.h"
#include "protocol/RequestLimits.h"

#include <gtest/gtest.h>

namespace
{
    // Wraps inner in depth levels of A. For example, depth 2 with inner "<B/>" gives
    // "<A><A><B/></A></A>". The reserve allows 9 bytes a level, which covers the 7 that "<A>" and
    // "</A>" take.
    std::string nested (std::size_t depth, const std::string& inner = "")
    {
        std::string text;
        text.reserve (depth * 9 + inner.size());

        for (std::size_t i = 0; i < depth; ++i)
            text += "<A>";

        text += inner;

        for (std::size_t i = 0; i < depth; ++i)
            text += "</A>";

        return text;
    }

    // Gives one element E with count attributes. With distinct false every attribute is named a0,
    // so any count above 1 repeats a name. For example, count 2 gives <E a0="1" a0="1"/>.
    std::string withAttributes (int count, bool distinct = true)
    {
        std::string text = "<E";

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (distinct ? i : 0) + "=\"1\"";

        return text + "/>";
    }

    // Root R plus children t0 to t(count - 1), so the text holds count + 1 distinct element names.
    // That is why the cases pass maximumXmlNames - 1 for the limit and maximumXmlNames for one
    // beyond it.
    std::string withDistinctTags (std::size_t count)
    {
        std::string text = "<R>";

        for (std::size_t i = 0; i < count; ++i)
            text += "<t" + std::to_string (i) + "/>";

        return text + "</R>";
    }

    // One table row: name labels the case in output, text is what is read, and accepted is the
    // expected result.
    struct XmlCase
    {
        const char* name;
        std::string text;
        bool accepted;
    };

    // gtest prints a parameter through PrintTo, so failures show the case name instead of texts
    // that can run to a million tags.
    void PrintTo (const XmlCase& c, std::ostream* out)   { *out << c.name; }

    class ValueTreeXmlTest : public testing::TestWithParam<XmlCase> {};

    TEST_P (ValueTreeXmlTest, AcceptsWellFormedTextWithinTheLimitsOnly)
    {
        // The distinctive type lets a refused read be shown to leave out unchanged.
        juce::ValueTree out ("UNTOUCHED");
        std::string reason;
        EXPECT_EQ (readValueTreeXml (GetParam().text, out, reason), GetParam().accepted) << reason;
        // The reason must be empty exactly when the text is accepted, and filled exactly when it
        // is refused.
        EXPECT_EQ (reason.empty(), GetParam().accepted) << reason;

        if (! GetParam().accepted)
            EXPECT_TRUE (out.hasType ("UNTOUCHED"));
    }

    // Each limit is tested at its value and one past it. nested65SelfClosing shows that a
    // self-closing element at depth 65 counts as a level. whateverFollowsTheRoot shows that text
    // after the root element is not checked. For base64: values, "3.AAAA" passes and "4.AAAA"
    // fails, so four characters carry three bytes and a count larger than the data is refused. A
    // value with no count prefix is kept as plain text.
    INSTANTIATE_TEST_SUITE_P (Texts, ValueTreeXmlTest, testing::Values (
        XmlCase { "selfClosing", "<MIDICLIP length=\"2\"/>", true },
        XmlCase { "declarationCommentsAndWhiteSpace", "\xef\xbb\xbf <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a -->\n<A>\n</A>\n", true },
        XmlCase { "singleQuotes", "<A b='1' c = \"2\"/>", true },
        XmlCase { "markupCharactersInQuotes", "<A b=\"x > y\" c='<D/>'/>", true },
        XmlCase { "commentsCdataAndProcessingInstructionsInside", "<A><!-- <B> --><![CDATA[</A><C>]]><?pi </A>?>text &amp; more</A>", true },
        XmlCase { "whateverFollowsTheRoot", "<A/><B></C>", true },
        XmlCase { "nested64", nested ((size_t) RequestLimits::maximumNestingDepth), true },
        XmlCase { "attributesAtTheLimit", withAttributes (RequestLimits::maximumXmlAttributes), true },
        XmlCase { "namesAtTheLimit", withDistinctTags (RequestLimits::maximumXmlNames - 1), true },
        XmlCase { "empty", "", false },
        XmlCase { "noElement", "just text", false },
        XmlCase { "onlyAComment", "<!-- -->", false },
        XmlCase { "documentType", "<!DOCTYPE A [<!ENTITY x \"&x;\">]><A b=\"&x;\"/>", false },
        XmlCase { "unknownEntity", "<A b=\"&x;\"/>", false },
        XmlCase { "characterReferenceToNul", "<A b=\"&#0;\"/>", false },
        XmlCase { "characterReferenceBeyondUnicode", "<A b=\"&#x110000;\"/>", false },
        XmlCase { "ampersandWithoutReference", "<A b=\"fish & chips\"/>", false },
        XmlCase { "unquotedValue", "<A b=1/>", false },
        XmlCase { "valueMissing", "<A b/>", false },
        XmlCase { "attributeTwice", "<A b=\"1\" b=\"2\"/>", false },
        XmlCase { "unterminatedValue", "<A b=\"1/>", false },
        XmlCase { "unterminatedTag", "<A b=\"1\"", false },
        XmlCase { "unclosedElement", "<A><B/>", false },
        XmlCase { "mismatchedEndTag", "<A></B>", false },
        XmlCase { "unterminatedComment", "<A><!-- </A>", false },
        XmlCase { "unterminatedCdata", "<A><![CDATA[ </A>", false },
        XmlCase { "tagWithoutName", "<A>< /></A>", false },
        XmlCase { "nested65", nested ((size_t) RequestLimits::maximumNestingDepth + 1), false },
        XmlCase { "nested65SelfClosing", nested ((size_t) RequestLimits::maximumNestingDepth, "<B/>"), false },
        XmlCase { "nested30000", nested (30000), false },
        XmlCase { "nested1000000", nested (1000000), false },
        XmlCase { "binaryValueWithoutCount", "<A base64:b=\".AAA\"/>", false },
        XmlCase { "binaryValueLongerThanItsData", "<A base64:b=\"4.AAAA\"/>", false },
        XmlCase { "binaryValueOfNearly4GB", "<A base64:b=\"4294967295.A\"/>", false },
        XmlCase { "binaryValueOfNegativeLength", "<A base64:b=\"-1.A\"/>", false },
        XmlCase { "binaryValueAtItsLength", "<A base64:b=\"3.AAAA\"/>", true },
        XmlCase { "base64NameWithoutBinaryValue", "<A base64:b=\"plain text\"/>", true },
        XmlCase { "attributesBeyondTheLimit", withAttributes (RequestLimits::maximumXmlAttributes + 1), false },
        XmlCase { "namesBeyondTheLimit", withDistinctTags (RequestLimits::maximumXmlNames), false }));

    // Builds a clip whose properties need escaping, along with a double, UTF-8 text, binary data
    // and nested children. It writes the clip with toXmlString and requires readValueTreeXml to
    // give a tree equivalent to what ValueTree::fromXml gives.
    TEST (ValueTreeXml, GivesTheTreeJuceWritesAndReads)
    {
        juce::ValueTree clip ("MIDICLIP");
        clip.setProperty ("name", "Piano & \"strings\" <1>\n\ttab", nullptr);
        clip.setProperty ("start", 1.5, nullptr);
        clip.setProperty ("colour", "ff00ff00", nullptr);
        clip.setProperty ("text", juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x99\xab"), nullptr);
        // The block holds a NUL and a 0xff byte, which only a binary property can carry through
        // the XML.
        const char blob[] = { 0, 1, 2, 3, (char) 0xff };
        clip.setProperty ("state", juce::var (juce::MemoryBlock (blob, sizeof (blob))), nullptr);

        juce::ValueTree sequence ("SEQUENCE");
        sequence.setProperty ("ver", 1, nullptr);

        for (int i = 0; i < 5; ++i)
        {
            juce::ValueTree note ("NOTE");
            note.setProperty ("p", 60 + i, nullptr);
            note.setProperty ("b", i * 0.5, nullptr);
            sequence.appendChild (note, nullptr);
        }

        clip.appendChild (sequence, nullptr);
        clip.appendChild (juce::ValueTree ("LOOPINFO"), nullptr);

        const auto xml = clip.toXmlString();
        juce::ValueTree ours;
        std::string reason;
        ASSERT_TRUE (readValueTreeXml (xml.toStdString(), ours, reason)) << reason << "\n" << xml;

        auto juces = juce::ValueTree::fromXml (xml);
        EXPECT_TRUE (ours.isEquivalentTo (juces)) << ours.toXmlString() << "\n" << juces.toXmlString();
        // Checked separately so that the state property comes back as binary data and not as a
        // string.
        EXPECT_TRUE (ours.getProperty ("state").isBinaryData());
    }

    TEST (ValueTreeXml, TakesReferencesAndTheChildrenInTheirOrder)
    {
        juce::ValueTree out;
        std::string reason;
        // &GT; in upper case resolves like &gt;, &#65; and &#x42; give A and B, and &#x20AC; gives
        // the euro sign as three UTF-8 bytes. The text between children adds no child, so A has
        // exactly B, C and B.
        ASSERT_TRUE (readValueTreeXml ("<A v=\"&lt;&GT;&amp;&quot;&apos;&#65;&#x42;&#x20AC;\"><B/>text<C><D/></C><B n='2'/></A>", out, reason)) << reason;

        EXPECT_EQ (out["v"].toString(), juce::String::fromUTF8 ("<>&\"'AB\xe2\x82\xac"));
        ASSERT_EQ (out.getNumChildren(), 3);
        EXPECT_TRUE (out.getChild (0).hasType ("B"));
        EXPECT_TRUE (out.getChild (1).getChild (0).hasType ("D"));
        EXPECT_EQ (out.getChild (2)["n"].toString(), "2");
    }
}
