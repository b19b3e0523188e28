#pragma once

#include <juce_core/juce_core.h>

/** Reads the integer a text begins with, as the C function atoi does (leading white space, an
    optional sign, decimal digits; 0 when no digit follows), but saturates at the int range
    instead of overflowing. */
int readLeadingInt (const char* text);

/** readLeadingInt of the text's UTF-8, or defaultValue when the text is empty. */
int parseIntOr (const juce::String& text, int defaultValue);
