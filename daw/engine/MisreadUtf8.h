#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace daw
{

/** JUCE's LV2 hosting makes some of a plugin's texts (its name, its author, the labels of a
    parameter's choices) from UTF-8 bytes taken one byte per character, so "Pere Ràfols Soler"
    arrives as "Pere RÃ fols Soler". This reads such a text back as the UTF-8 it was: a text whose
    characters all fit in a byte and whose bytes form valid UTF-8 with at least one character
    beyond ASCII. Any other text (ASCII, text read properly, bytes that are not UTF-8) is returned
    as it is. */
juce::String readMisreadUtf8 (const juce::String&);

/** The text as JUCE's LV2 hosting makes it from the text's UTF-8: one character per byte (what
    readMisreadUtf8 reads back). What the hosting compares with its own texts (the label a user
    picks for a parameter) has to be given in this form. */
juce::String misreadUtf8 (const juce::String&);

/** The texts of an LV2 plugin's description read back as UTF-8 (name, descriptive name,
    manufacturer, category, version). Descriptions of other formats are left alone. */
void readMisreadUtf8 (juce::PluginDescription&);

} // namespace daw
