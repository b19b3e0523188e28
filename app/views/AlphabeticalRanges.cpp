#include "app/views/AlphabeticalRanges.h"

#include <limits>

namespace
{
    /** The shortest beginning of the name that differs, ignoring case, from the other name's
        beginning of the same length; the whole name when it begins the other. */
    juce::String distinguishingStart (const juce::String& name, const juce::String& other)
    {
        for (int length = 1; length <= name.length(); ++length)
            if (! name.substring (0, length).equalsIgnoreCase (other.substring (0, length)))
                return name.substring (0, length);

        return name;
    }

    /** How far into the names a cut before names[index] tells the two sides apart: 1 where the
        initial letter changes; a cut between equal names costs the most. */
    int cutCost (const juce::StringArray& names, int index)
    {
        const auto& before = names[index - 1];
        const auto& after = names[index];
        return distinguishingStart (after, before).length() + (after.equalsIgnoreCase (before) ? 1 : 0);
    }

    /** The words (up to a blank) that every name begins with, such as a maker's name: labels
        leave them out, since every entry of the menu level would repeat them. */
    int lengthOfCommonLeadingWords (const juce::StringArray& names)
    {
        if (names.isEmpty())
            return 0;

        int common = names[0].length();

        for (auto& n : names)
        {
            int i = 0;

            while (i < common && i < n.length()
                    && juce::CharacterFunctions::toLowerCase (n[i]) == juce::CharacterFunctions::toLowerCase (names[0][i]))
                ++i;

            common = i;
        }

        return names[0].substring (0, common).lastIndexOfChar (' ') + 1;
    }

    juce::String labelPart (const juce::String& start)
    {
        const auto trimmed = start.trimEnd();
        return trimmed.substring (0, 1).toUpperCase() + trimmed.substring (1);
    }
}

std::vector<AlphabeticalRange> splitAlphabetically (const juce::StringArray& sortedNames, int maxPerRange)
{
    const int skip = lengthOfCommonLeadingWords (sortedNames);
    juce::StringArray names;

    for (auto& n : sortedNames)
        names.add (n.substring (skip));

    std::vector<AlphabeticalRange> ranges;
    const int numNames = names.size();
    maxPerRange = juce::jmax (1, maxPerRange);
    const int minCutAfter = (maxPerRange + 1) / 2;

    for (int start = 0; start < numNames;)
    {
        int end = juce::jmin (start + maxPerRange, numNames);

        // Among the cuts that leave this run at least half full, the one where the names part
        // earliest, the latest of those.
        if (end < numNames)
        {
            int bestCost = std::numeric_limits<int>::max();
            const int lastCut = end;

            for (int cut = lastCut; cut >= juce::jmax (start + 1, start + minCutAfter); --cut)
            {
                const auto cost = cutCost (names, cut);

                if (cost < bestCost)
                {
                    bestCost = cost;
                    end = cut;
                }
            }
        }

        ranges.push_back ({ start, end, {} });
        start = end;
    }

    static const juce::String dash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

    for (auto& r : ranges)
    {
        const auto first = labelPart (r.start == 0 ? names[0].substring (0, 1)
                                                   : distinguishingStart (names[r.start], names[r.start - 1]));
        const auto last = labelPart (r.end == numNames ? names[numNames - 1].substring (0, 1)
                                                       : distinguishingStart (names[r.end - 1], names[r.end]));
        r.label = first.equalsIgnoreCase (last) ? first : first + dash + last;
    }

    return ranges;
}
