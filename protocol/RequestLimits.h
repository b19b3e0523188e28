#pragma once

#include <cstddef>

/** What one request may hold. Together they bound what parsing a request can cost: the text is
    at most requestSizeLimit bytes and its parse tree at most maximumRequestValues values (16 to 32
    bytes each), so memory stays within a few times the size limit whatever a client sends. */
namespace RequestLimits
{
    /** Bytes of request text (64 MiB). Also the receive limit of the request socket. */
    constexpr std::size_t requestSizeLimit = (std::size_t) 64 << 20;

    /** Arrays and objects inside one another; no command needs more than a handful. */
    constexpr int maximumNestingDepth = 64;

    /** Values (numbers, strings, arrays, objects and the rest) in one request. */
    constexpr std::size_t maximumRequestValues = (std::size_t) 4 << 20;
}
