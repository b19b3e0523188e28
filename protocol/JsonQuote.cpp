/*
 * Writes JSON string literals by enclosing text in double quotes and putting a backslash before
 * each quote and backslash. The stream writers use std::quoted, while appendQuotedJson does the
 * same by hand into a std::string. Every quoteJson overload and toJson end in appendQuotedJson
 * after turning their argument into a std::string.
 */
#include "protocol/JsonQuote.h"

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

void appendQuotedJson (std::string& out, const char* text, std::size_t length)
{
    // The same text as std::quoted with '"' and '\\' writes, without a stream per string.
    out.reserve (out.size() + length + 2);
    out += '"';

    for (std::size_t i = 0; i < length; ++i)
    {
        auto c = text[i];

        if (c == '"' || c == '\\')
            out += '\\';

        out += c;
    }

    out += '"';
}

std::string quoteJson (const std::string& text)
{
    std::string out;
    appendQuotedJson (out, text.data(), text.size());
    return out;
}

std::string quoteJson (const char* text)
{
    // A null pointer gives the same result as an empty text.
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

const char* toJsonBool (bool value)
{
    return value ? "true" : "false";
}

std::string toFixedText (double value)
{
    // std::to_string formats a double as "%f" does, e.g. 0.5 becomes 0.500000.
    return std::to_string (value);
}
