#pragma once

#include <string>
#include <string_view>

/** Decodes Base64 in both the standard and the URL-safe alphabet ("+", "-", "." are 62; "/", "_",
    "," are 63). Any other byte counts as 0 without complaint. "=" at the very end is padding. A
    final group of two data characters gives one byte, of three gives two; a lone final character
    carries too few bits for a byte and gives nothing. */
std::string base64Decode (std::string_view text);
