#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

/** juce::Array cannot deduce its element type from nested braces; this names it. */
template <typename Element>
juce::Array<Element> arrayOf (std::initializer_list<Element> items)
{
    juce::Array<Element> array;

    for (const auto& item : items)
        array.add (item);

    return array;
}
