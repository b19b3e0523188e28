#pragma once

#include <zmq.hpp>

#include <cerrno>

/** Runs a zmq call again while it fails with EINTR: a signal arriving is no reason to stop
    serving. Every other failure is thrown on. */
template <typename Call>
auto retryOnInterrupt (Call&& call)
{
    for (;;)
    {
        try
        {
            return call();
        }
        catch (const zmq::error_t& e)
        {
            if (e.num() != EINTR)
                throw;
        }
    }
}
