/*
 * Writes the exports' results into the caller's buffers, using the sizes from the public header.
 * Everything goes through formatBounded or copyBounded, so over-long values are cut. Proxy lists
 * are the exception: writeAsciiProxyList copies UTF-16 or narrow text unit by unit and refuses a
 * list instead of cutting it.
 */
#include "TextFormats.h"

#include "BoundedText.h"

#include <type_traits>

namespace plindor
{

void formatMacAddress (const std::uint8_t* a, char* out)
{
    formatBounded (out, macAddressCapacity, "%02X:%02X:%02X:%02X:%02X:%02X",
                   a[0], a[1], a[2], a[3], a[4], a[5]);
}

void formatFileVersion (std::uint32_t ms, std::uint32_t ls, char* out)
{
    formatBounded (out, fileVersionCapacity, "%d.%d.%d.%d",
                   static_cast<int> (ms >> 16), static_cast<int> (ms & 0xFFFF),
                   static_cast<int> (ls >> 16), static_cast<int> (ls & 0xFFFF));
}

void writeHostName (const char* hostName, char* out)
{
    formatBounded (out, hostNameCapacity, "%s", hostName);
}

void writeStartupFailure (int code, char* out)
{
    formatBounded (out, hostNameCapacity, "WSAStartup failed with error: %d\n", code);
}

void writeHostNameFailure (int result, char* out)
{
    formatBounded (out, hostNameCapacity, "gethostname failed with error: %d\n", result);
}

void writeProxyError (char* out)
{
    copyBounded (out, proxyCapacity, "ERROR");
}

namespace
{
    template <typename CharType>
    bool writeAsciiProxyList (const CharType* list, char* out)
    {
        char narrow[proxyCapacity];
        std::size_t length = 0;

        for (; list[length] != 0; ++length)
        {
            // Each unit is read as its unsigned value, so a byte above 0x7F and a UTF-16 unit
            // above 0x7F both fail the ASCII test the same way.
            auto unit = static_cast<std::uint32_t> (static_cast<typename std::make_unsigned<CharType>::type> (list[length]));

            // The check comes before the store. So a list of up to proxyCapacity - 1 units fits
            // with its zero, and a longer one is refused on reaching index proxyCapacity - 1.
            if (length == proxyCapacity - 1 || unit > 0x7F)
            {
                writeProxyError (out);
                return false;
            }

            narrow[length] = static_cast<char> (unit);
        }

        narrow[length] = 0;
        copyBounded (out, proxyCapacity, narrow);
        return true;
    }
} // namespace

bool writeProxyList (const char16_t* list, char* out)   { return writeAsciiProxyList (list, out); }
bool writeProxyList (const char* list, char* out)       { return writeAsciiProxyList (list, out); }

} // namespace plindor
