/*
 * Reads a signed decimal prefix by hand, so that out-of-range input clamps instead of overflowing.
 * The String wrapper falls back to its default only for an empty text.
 */
#include "protocol/IntText.h"

#include <climits>

int readLeadingInt (const char* text)
{
    if (text == nullptr)
        return 0;

    // Space plus tab through carriage return, the same set as isspace in the C locale.
    auto isBlank = [] (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };

    while (isBlank (*text))
        ++text;

    bool negative = false;

    if (*text == '+' || *text == '-')
        negative = (*text++ == '-');

    // Accumulated as a negative number so that INT_MIN itself is reachable.
    long long value = 0;

    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 - (*text - '0');

        // Past INT_MIN the loop stops and stores INT_MIN - 1 as a marker, so "-99999999999" gives
        // INT_MIN and "99999999999" gives INT_MAX.
        if (value < (long long) INT_MIN)
        {
            value = (long long) INT_MIN - 1;
            break;
        }
    }

    if (negative)
        return value < (long long) INT_MIN ? INT_MIN : (int) value;

    return -value > (long long) INT_MAX ? INT_MAX : (int) -value;
}

int parseIntOr (const juce::String& text, int defaultValue)
{
    if (text.isEmpty())
        return defaultValue;

    // A non-empty text with no leading number gives 0, not defaultValue, e.g. for "abc".
    return readLeadingInt (text.toRawUTF8());
}
