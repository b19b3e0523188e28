#pragma once

#include <juce_core/juce_core.h>

#include <ostream>
#include <string>

/*  Every JSON text the engine sends is composed as text. Strings are quoted with only the double
    quote and the backslash escaped; control characters and UTF-8 bytes are written as they are,
    because that is what the controlling application has always been given. */

std::string quoteJson (const char* text);
std::string quoteJson (const juce::String& text);
std::string quoteJson (const std::string& text);

/** Appends the quoted text to out; the fast path of every writer that builds a std::string. */
void appendQuotedJson (std::string& out, const char* text, std::size_t length);

std::ostream& writeQuotedJson (std::ostream& out, const std::string& text);
std::ostream& writeQuotedJson (std::ostream& out, const juce::String& text);

/** The quoted UTF-8 text, as writeQuotedJson writes it. */
std::string toJson (const juce::String& text);

/** The JSON literal true or false. */
const char* toJsonBool (bool value);

/** A double in the fixed format "%f": six decimals, never an exponent (44100 -> 44100.000000). */
std::string toFixedText (double value);
