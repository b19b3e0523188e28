#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A run of consecutive names of a sorted list, [start, end), with the label a menu shows for it. */
struct AlphabeticalRange
{
    int start = 0, end = 0;
    juce::String label;
};

/** Cuts names sorted as juce::String::compareNatural sorts them (ignoring case) into consecutive
    runs of at most maxPerRange names. Each cut falls, among the places that leave the run before
    it at least half full, where the names on its two sides part earliest (where the initial
    letter changes, when it does there), never between equal names if it can help it. Each run is labelled by the shortest beginnings of
    its first and last names that tell them from the names on the other side of its cuts, the
    first letter capitalised: "A–F", "G–Li", "Lo–P"; a run whose two beginnings are the same
    shows one ("S"). Words that every name begins with (a maker's "LSP ") are left out of the
    labels. An empty list gives no runs. */
std::vector<AlphabeticalRange> splitAlphabetically (const juce::StringArray& sortedNames, int maxPerRange);
