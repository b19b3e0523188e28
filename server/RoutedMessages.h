#pragma once

#include <zmq.hpp>

#include <string>
#include <vector>

/** One request as a router socket receives it: the envelope (the peer's identity and any
    routing frames, up to and including the empty delimiter), then the request's first frame. */
struct RoutedRequest
{
    std::vector<zmq::message_t> envelope;
    std::string text;
    bool multipart = false;   // the request had more than one frame after the envelope
};

/** Receives one whole message from a router socket. A message without an empty delimiter, or
    with nothing after it, is dropped whole (as a reply socket drops it) and false is returned. */
bool receiveRoutedRequest (zmq::socket_t& router, RoutedRequest& out);

/** Sends the reply back in the request's envelope. A peer that has gone meanwhile loses its reply
    (the router drops it); nothing waits for it. */
void sendRoutedReply (zmq::socket_t& router, std::vector<zmq::message_t>& envelope, const std::string& reply);
