/*
 * Decodes zero-terminated UTF-16 into UTF-8, joining each surrogate pair into one code point and
 * writing one to four bytes per code point.
 */
#include "Utf16Text.h"

namespace plindor
{

bool utf16ToUtf8 (const char16_t* text, std::string& utf8)
{
    // Cleared first, so after a failure utf8 holds only the part converted before the bad unit.
    utf8.clear();

    for (std::size_t i = 0; text[i] != 0; ++i)
    {
        char32_t c = text[i];

        // A low surrogate here has no high surrogate before it.
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;

        if (c >= 0xD800 && c <= 0xDBFF)
        {
            // For a high surrogate that ends the text this reads the terminating zero, which then
            // fails the range check.
            const char32_t low = text[i + 1];

            if (low < 0xDC00 || low > 0xDFFF)
                return false;

            // Example: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, taking four
            // UTF-8 bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }

        if (c < 0x80)
        {
            utf8 += static_cast<char> (c);
        }
        else if (c < 0x800)
        {
            utf8 += static_cast<char> (0xC0 | (c >> 6));
            utf8 += static_cast<char> (0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            utf8 += static_cast<char> (0xE0 | (c >> 12));
            utf8 += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char> (0x80 | (c & 0x3F));
        }
        else
        {
            utf8 += static_cast<char> (0xF0 | (c >> 18));
            utf8 += static_cast<char> (0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char> (0x80 | (c & 0x3F));
        }
    }

    return true;
}

} // namespace plindor
