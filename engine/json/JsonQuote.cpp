/*
 * Quotes text for JSON with std::quoted, which wraps it in double quotes and puts a backslash
 * before each double quote and backslash. The other overloads convert to std::string first, and a
 * null C string quotes as empty text.
 */
#include "engine/json/JsonQuote.h"

#include <iomanip>
#include <sstream>

std::ostream& writeQuotedJson (std::ostream& out, const std::string& text)
{
    return out << std::quoted (text, '"', '\\');
}

std::ostream& writeQuotedJson (std::ostream& out, const juce::String& text)
{
    return writeQuotedJson (out, text.toStdString());
}

std::string quoteJson (const std::string& text)
{
    std::ostringstream out;
    writeQuotedJson (out, text);
    return out.str();
}

std::string quoteJson (const char* text)
{
    return quoteJson (std::string (text != nullptr ? text : ""));
}

std::string quoteJson (const juce::String& text)
{
    return quoteJson (text.toStdString());
}

std::string toJson (const juce::String& text)
{
    return quoteJson (text);
}

std::string toFixedText (double value)
{
    // std::to_string formats like %f, so the result always has six decimals: 4.0 gives 4.000000.
    return std::to_string (value);
}
