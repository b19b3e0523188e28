#pragma once

#include <cstddef>

namespace plindor
{

// Writers that never pass the end of the caller's buffer: a text that does not fit is cut and
// still zero-terminated. capacity counts the terminating zero.
void copyBounded (char* out, std::size_t capacity, const char* text);
void appendBounded (char* out, std::size_t capacity, const char* text);
void formatBounded (char* out, std::size_t capacity, const char* format, ...)
#if defined (__GNUC__)
    __attribute__ ((format (printf, 3, 4)))
#endif
    ;

// Length of the longest prefix of a UTF-8 text that fits into maxBytes without splitting a
// character.
std::size_t utf8PrefixLength (const char* text, std::size_t maxBytes);

} // namespace plindor
