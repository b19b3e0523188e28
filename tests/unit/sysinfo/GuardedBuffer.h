#pragma once

#include <cstring>
#include <string>

namespace plindor::test
{

// A caller's output buffer of a documented size, followed by guard bytes that a call must leave
// alone. Shared by the native tests and the Windows test program.
class GuardedBuffer
{
public:
    static constexpr std::size_t maxSize = 256;
    static constexpr std::size_t guardSize = 64;
    static constexpr char fill = 0x5A;

    explicit GuardedBuffer (std::size_t usable) : size (usable < maxSize ? usable : maxSize)
    {
        std::memset (bytes, fill, sizeof (bytes));
    }

    char* data()                { return bytes; }
    std::string text() const    { return std::string (bytes, strnlen (bytes, size)); }

    // Nothing written behind the buffer, and the text inside it is terminated.
    bool intact() const
    {
        for (auto i = size; i < size + guardSize; ++i)
            if (bytes[i] != fill)
                return false;

        return std::memchr (bytes, 0, size) != nullptr;
    }

private:
    char bytes[maxSize + guardSize];
    std::size_t size;
};

} // namespace plindor::test
