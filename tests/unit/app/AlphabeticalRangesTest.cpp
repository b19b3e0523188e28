#include "app/views/AlphabeticalRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    const juce::String dash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

    /** count names beginning with the prefix, numbered so that they sort in order. */
    juce::StringArray namesStartingWith (const juce::String& prefix, int count)
    {
        juce::StringArray names;

        for (int i = 0; i < count; ++i)
            names.add (prefix + juce::String (i).paddedLeft ('0', 3));

        return names;
    }

    juce::StringArray concatenated (std::initializer_list<juce::StringArray> parts)
    {
        juce::StringArray all;

        for (auto& p : parts)
            all.addArray (p);

        return all;
    }

    /** "start-end label" per range, to compare whole results at once. */
    std::vector<std::string> describe (const std::vector<AlphabeticalRange>& ranges)
    {
        std::vector<std::string> lines;

        for (auto& r : ranges)
            lines.push_back (std::to_string (r.start) + "-" + std::to_string (r.end) + " " + r.label.replace (dash, "~").toStdString());

        return lines;
    }

    struct SplitCase
    {
        const char* name;
        juce::StringArray names;
        int maxPerRange;
        std::vector<std::string> expected;
    };

    class AlphabeticalSplit : public ::testing::TestWithParam<SplitCase> {};

    TEST_P (AlphabeticalSplit, CutsAndLabels)
    {
        const auto& c = GetParam();
        EXPECT_EQ (describe (splitAlphabetically (c.names, c.maxPerRange)), c.expected);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, AlphabeticalSplit, ::testing::Values (
        SplitCase { "empty", {}, 24, {} },
        SplitCase { "allFit", { "amp", "Chorus", "delay" }, 24, { "0-3 A~D" } },
        // 20 names under A fill a run more than half; B and C share the next one.
        SplitCase { "cutWhereTheLetterChanges",
                    concatenated ({ namesStartingWith ("A", 20), namesStartingWith ("B", 10), namesStartingWith ("C", 10) }), 24,
                    { "0-20 A", "20-40 B~C" } },
        // A letter change that would leave a run less than half full is passed by; the cut
        // goes where the names part earliest after that (B009 | B010).
        SplitCase { "noTinyRuns",
                    concatenated ({ namesStartingWith ("A", 5), namesStartingWith ("B", 30) }), 24,
                    { "0-15 A~B00", "15-35 B01~B" } },
        // One letter longer than a run: cut inside it, told apart by longer beginnings.
        SplitCase { "insideOneLetter",
                    concatenated ({ namesStartingWith ("La", 20), namesStartingWith ("Lo", 20) }), 24,
                    { "0-20 L~La", "20-40 Lo~L" } },
        SplitCase { "sharedLeadingWordsLeftOut", { "LSP Comp", "LSP Delay", "LSP Gate", "lsp Limiter" }, 2, { "0-2 C~D", "2-4 G~L" } },
        SplitCase { "sharedLettersOfOneWordKept", { "ZamComp", "ZamDelay", "ZamGate" }, 2, { "0-2 Z~ZamD", "2-3 ZamG~Z" } },
        SplitCase { "capitalised", { "x42 Meter", "x42 Scope", "zam Comp" }, 2, { "0-2 X", "2-3 Z" } },
        SplitCase { "trailingBlankDropped", { "Amp A", "Amp B", "AmpX" }, 2, { "0-2 A~Amp", "2-3 AmpX~A" } },
        // Equal names (two formats of one plugin) stay together where a cut elsewhere is possible;
        // where none is, the whole name labels the cut.
        SplitCase { "equalNamesKeptTogether", { "Amp", "Comp", "Comp", "Delay" }, 2, { "0-1 A", "1-3 C", "3-4 D" } },
        SplitCase { "equalNamesAcrossACut", { "Comp", "Comp", "Comp" }, 2, { "0-2 C~Comp", "2-3 Comp~C" } }
    ), [] (const ::testing::TestParamInfo<SplitCase>& info) { return std::string (info.param.name); });

    TEST (AlphabeticalSplit, ALevelOf130NamesBecomesShortRunsCoveringEveryNameInOrder)
    {
        // Names as one maker's plugins read: a few words under most letters, many under some.
        juce::StringArray names;
        const char* words[] = { "Amp", "Bass", "Chorus", "Comp", "Crusher", "Delay", "Drive", "EQ", "Flanger", "Gate",
                                "Limiter", "Loudness", "Meter", "Mixer", "Phaser", "Reverb", "Scope", "Tuner" };

        for (int i = 0; i < 130; ++i)
            names.add (juce::String (words[i % (int) std::size (words)]) + " " + juce::String (i / (int) std::size (words)));

        names.sortNatural();
        const auto ranges = splitAlphabetically (names, 24);

        ASSERT_GE (ranges.size(), 6u);
        EXPECT_LE (ranges.size(), 8u);
        EXPECT_EQ (ranges.front().start, 0);
        EXPECT_EQ (ranges.back().end, 130);

        for (size_t i = 0; i < ranges.size(); ++i)
        {
            SCOPED_TRACE (ranges[i].label);
            EXPECT_GT (ranges[i].end - ranges[i].start, 0);
            EXPECT_LE (ranges[i].end - ranges[i].start, 24);

            if (i > 0)
                EXPECT_EQ (ranges[i].start, ranges[i - 1].end);

            // Each label starts with its first name's letter and ends with its last name's.
            const auto& first = names[ranges[i].start];
            const auto& last = names[ranges[i].end - 1];
            EXPECT_TRUE (ranges[i].label.startsWithIgnoreCase (first.substring (0, 1)));
            EXPECT_TRUE (ranges[i].label.fromLastOccurrenceOf (dash, false, false).startsWithIgnoreCase (last.substring (0, 1)));
        }
    }
}
