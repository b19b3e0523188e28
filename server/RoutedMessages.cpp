#include "server/RoutedMessages.h"
#include "server/RetryOnInterrupt.h"

namespace
{
    // Request clients put no routing frames of their own before the delimiter; proxies add a few.
    // A peer that sends more is not kept in memory frame by frame.
    constexpr std::size_t maximumEnvelopeFrames = 32;
}

bool receiveRoutedRequest (zmq::socket_t& router, RoutedRequest& out)
{
    out = {};
    bool delimited = false, tooLong = false;
    bool more = true;
    int bodyFrames = 0;

    // Every frame of the message is read, whatever it holds, so that the next message starts clean.
    while (more)
    {
        zmq::message_t frame;

        if (! retryOnInterrupt ([&] { return router.recv (frame, zmq::recv_flags::none); }))
            return false;

        more = frame.more();

        if (! delimited)
        {
            delimited = frame.size() == 0;
            tooLong = tooLong || out.envelope.size() >= maximumEnvelopeFrames;

            if (! tooLong)
                out.envelope.push_back (std::move (frame));

            continue;
        }

        if (bodyFrames++ == 0)
            out.text.assign (static_cast<const char*> (frame.data()), frame.size());
    }

    out.multipart = bodyFrames > 1;
    return delimited && ! tooLong && bodyFrames > 0;
}

void sendRoutedReply (zmq::socket_t& router, std::vector<zmq::message_t>& envelope, const std::string& reply)
{
    for (auto& frame : envelope)
        retryOnInterrupt ([&] { return router.send (frame, zmq::send_flags::sndmore); });

    retryOnInterrupt ([&] { return router.send (zmq::buffer (reply), zmq::send_flags::none); });
}
