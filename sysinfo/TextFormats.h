#pragma once

#include "Plindor.h"

#include <cstddef>
#include <cstdint>

namespace plindor
{

// The caller's buffer sizes, as the public header promises them.
constexpr std::size_t hostNameCapacity = plindorHostNameSize;
constexpr std::size_t osDisplayCapacity = plindorOsDisplaySize;
constexpr std::size_t macAddressCapacity = plindorMacAddressSize;
constexpr std::size_t fileVersionCapacity = plindorFileVersionSize;
constexpr std::size_t proxyCapacity = plindorProxySize;

// "0A:1B:2C:3D:4E:5F" from the first six bytes of a hardware address.
void formatMacAddress (const std::uint8_t* address, char* out);

// "major.minor.build.revision" from the two 32-bit halves of a file version, cut to 15 characters
// as snprintf cuts it ("65535.65535.655").
void formatFileVersion (std::uint32_t versionMs, std::uint32_t versionLs, char* out);

// The host-name texts, never longer than the 256-byte buffer.
void writeHostName (const char* hostName, char* out);
void writeStartupFailure (int code, char* out);
void writeHostNameFailure (int result, char* out);

// Copies a proxy list into out as narrow text. A list that holds anything but 7-bit ASCII, or
// that needs more than 255 characters, is reported as "ERROR" with false: a cut or garbled
// proxy address would send the caller's traffic to the wrong place.
bool writeProxyList (const char16_t* list, char* out);
bool writeProxyList (const char* list, char* out);
void writeProxyError (char* out);

} // namespace plindor
