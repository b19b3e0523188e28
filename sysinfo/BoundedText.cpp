/*
 * Bounded string writers over caller buffers. copyBounded empties the buffer and hands over to
 * appendBounded, which finds the current end within the capacity and adds only what still fits.
 * formatBounded leaves the cutting to vsnprintf. utf8PrefixLength picks a cut point that keeps
 * whole UTF-8 characters.
 */
#include "BoundedText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace plindor
{

void copyBounded (char* out, std::size_t capacity, const char* text)
{
    if (capacity == 0)
        return;

    out[0] = 0;
    appendBounded (out, capacity, text);
}

void appendBounded (char* out, std::size_t capacity, const char* text)
{
    if (capacity == 0)
        return;

    // The existing text is measured only up to capacity - 1. A buffer with no zero in that range
    // counts as full: room becomes 0, and only the final byte is set to 0.
    auto used = ::strnlen (out, capacity - 1);
    auto room = capacity - 1 - used;
    auto length = ::strnlen (text, room);
    std::memcpy (out + used, text, length);
    out[used + length] = 0;
}

void formatBounded (char* out, std::size_t capacity, const char* format, ...)
{
    if (capacity == 0)
        return;

    va_list args;
    va_start (args, format);
    std::vsnprintf (out, capacity, format, args);
    va_end (args);
}

std::size_t utf8PrefixLength (const char* text, std::size_t maxBytes)
{
    auto length = ::strnlen (text, maxBytes + 1);

    if (length <= maxBytes)
        return length;

    // Step back over continuation bytes (10xxxxxx) so the cut falls before a lead byte.
    auto cut = maxBytes;

    // Example: "aé!" is 61 C3 A9 21 and maxBytes is 2. text[2] is the continuation byte A9, so cut
    // becomes 1. text[1] is the lead byte C3, so the loop stops and the prefix is just "a".
    while (cut > 0 && (static_cast<unsigned char> (text[cut]) & 0xC0) == 0x80)
        --cut;

    return cut;
}

} // namespace plindor
