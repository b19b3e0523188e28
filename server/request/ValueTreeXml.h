#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <string_view>

/** Reads XML text (a clip state, a tempo sequence) into a juce::ValueTree the way
    juce::ValueTree::fromXml does: elements become trees of their tag's type, attributes become
    string properties ("base64:" ones binary, when they decode), text, comments, CDATA sections
    and processing instructions are dropped, and whatever follows the root element is ignored.

    Unlike JUCE's reader it works without recursion and in time linear in the text, so text a
    client sends cannot run the stack off or hold the engine:
    - elements nest at most RequestLimits::maximumNestingDepth deep;
    - an element has at most RequestLimits::maximumXmlAttributes attributes, each named once;
    - a text names at most RequestLimits::maximumXmlNames different tags and attributes, since
      every new name is inserted into JUCE's sorted pool of identifiers;
    - elements and attributes together count at most RequestLimits::maximumRequestValues;
    - only the five predefined entities and character references are known: a document type
      declaration (whose entities could expand without end) is refused.
    Returns false, with the reason, for text that breaks any of these or is no well-formed
    element; `out` is then left as it was. */
bool readValueTreeXml (std::string_view text, juce::ValueTree& out, std::string& reason);
