#pragma once

#include "OsVersionRecord.h"

#include <cstddef>

namespace plindor
{

// The service-pack text keeps at most this many UTF-8 bytes (the 80-byte conversion buffer
// less its terminating zero); a longer text is cut before the first character that would not fit.
constexpr std::size_t maxServicePackBytes = 79;

// Writes the readable Windows description ("Microsoft Windows 7 Professional Service Pack 1
// (build 7601), 64-bit") into out. Returns false with "Unknown" for a system older than the
// NT 5 line.
bool describeWindows (const OsVersionRecord& record, char* out, std::size_t capacity);

// The edition text for a GetProductInfo product type, "" for a type without one.
const char* editionForProductType (std::uint32_t productType);

} // namespace plindor
