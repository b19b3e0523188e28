/*
 * Decodes Base64 by mapping each character to a 6-bit value with sextetOf and packing them into a
 * 24-bit group, from which the bytes are taken high byte first.
 */
#include "server/request/Base64.h"

namespace
{
    unsigned sextetOf (unsigned char c)
    {
        if (c >= 'A' && c <= 'Z')  return (unsigned) (c - 'A');
        if (c >= 'a' && c <= 'z')  return (unsigned) (c - 'a') + 26;
        if (c >= '0' && c <= '9')  return (unsigned) (c - '0') + 52;
        if (c == '+' || c == '-' || c == '.')  return 62;
        if (c == '/' || c == '_' || c == ',')  return 63;
        return 0;
    }
}

std::string base64Decode (std::string_view text)
{
    auto length = text.size();

    while (length > 0 && text[length - 1] == '=')
        --length;

    std::string bytes;
    // Three bytes per full group plus room for up to two from a partial one; a length of 6
    // reserves 3 + 2.
    bytes.reserve (length / 4 * 3 + 2);

    std::size_t i = 0;

    for (; i + 4 <= length; i += 4)
    {
        unsigned bits = (sextetOf ((unsigned char) text[i]) << 18)
                      | (sextetOf ((unsigned char) text[i + 1]) << 12)
                      | (sextetOf ((unsigned char) text[i + 2]) << 6)
                      |  sextetOf ((unsigned char) text[i + 3]);

        bytes += (char) ((bits >> 16) & 0xff);
        bytes += (char) ((bits >> 8) & 0xff);
        bytes += (char) (bits & 0xff);
    }

    auto remaining = length - i;

    // Example: "AQ" has sextets 0 and 16, so bits is 0x10000 and the one byte is 0x01; the 4
    // leftover low bits are dropped.
    if (remaining >= 2)
    {
        unsigned bits = (sextetOf ((unsigned char) text[i]) << 18)
                      | (sextetOf ((unsigned char) text[i + 1]) << 12);

        if (remaining == 3)
            bits |= sextetOf ((unsigned char) text[i + 2]) << 6;

        bytes += (char) ((bits >> 16) & 0xff);

        if (remaining == 3)
            bytes += (char) ((bits >> 8) & 0xff);
    }

    return bytes;
}
