#pragma once

#include <zmq.hpp>

#include <string>

namespace tembrel::bench
{

/** A REQ socket connected to the endpoint that gives up on a reply after `timeoutMs`, so that a
    stuck engine ends the benchmark instead of hanging it. */
zmq::socket_t connectRequester (zmq::context_t&, const std::string& endpoint, int timeoutMs);

/** Sends the text and waits for the reply; microseconds from send to reply. Exits the benchmark
    when no reply comes, as every later figure would be meaningless. */
double roundTripMicroseconds (zmq::socket_t&, const std::string& text);

} // namespace tembrel::bench
