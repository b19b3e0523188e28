#pragma once

#include <string>

namespace plindor
{

// Converts a zero-terminated UTF-16 text to UTF-8. False for a lone or misordered surrogate,
// which names no character and so no file.
bool utf16ToUtf8 (const char16_t* text, std::string& utf8);

} // namespace plindor
