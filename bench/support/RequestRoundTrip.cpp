/*
 * Creates REQ sockets with a receive timeout and times single request-reply exchanges on them,
 * ending the process when a reply does not arrive.
 */
#include "RequestRoundTrip.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tembrel::bench
{

zmq::socket_t connectRequester (zmq::context_t& context, const std::string& endpoint, int timeoutMs)
{
    zmq::socket_t socket (context, zmq::socket_type::req);
    // With linger 0, closing the socket discards unsent messages instead of blocking the context's
    // shutdown.
    socket.set (zmq::sockopt::linger, 0);
    socket.set (zmq::sockopt::rcvtimeo, timeoutMs);
    socket.connect (endpoint);
    return socket;
}

double roundTripMicroseconds (zmq::socket_t& socket, const std::string& text)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    socket.send (zmq::buffer (text), zmq::send_flags::none);

    zmq::message_t reply;

    // After rcvtimeo milliseconds without a reply, recv returns an empty result.
    if (! socket.recv (reply, zmq::recv_flags::none))
    {
        std::fprintf (stderr, "No reply to %s\n", text.c_str());
        std::exit (1);
    }

    // The time includes the send call as well as the wait.
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

} // namespace tembrel::bench
