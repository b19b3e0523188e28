#include "server/ResponderThread.h"
#include "server/BindFailure.h"
#include "server/CommandDispatcher.h"
#include "server/request/ErrorReplies.h"
#include "server/request/RequestFrame.h"

namespace
{
    const char* const discardedReply = "{\"result\": \"discarded\"}";
    const char* const multipartReply = "multipartRequest";

    /** zmq calls fail with EINTR when a signal arrives; that is no reason to stop serving. */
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
}

ResponderThread::ResponderThread (zmq::context_t& c, int p)
    : juce::Thread ("Responder"), context (c), port (p)
{
    juce::Logger::writeToLog ("Binding remote poker");
    pokeSocket = std::make_unique<zmq::socket_t> (context, zmq::socket_type::pair);
    pokeSocket->bind (pokeEndpoint);
    juce::Logger::writeToLog ("OK!");
}

ResponderThread::~ResponderThread()
{
    signalThreadShouldExit();
    poke();
    stopThread (-1);
    pokeSocket.reset();
}

void ResponderThread::setHandler (Tembrel* engine)
{
    handler = engine;
}

void ResponderThread::poke()
{
    try
    {
        pokeSocket->send (zmq::str_buffer ("Poke!"), zmq::send_flags::dontwait);
    }
    catch (const zmq::error_t&)
    {
    }
}

std::string ResponderThread::handleRequest (const std::string& request)
{
    return handleRequestText (request, [this] (const RequestValue& req, const RequestValue& cmd)
    {
        if (handler == nullptr)
            return errorReply ("unknownError");

        return dispatchCommand (*handler, req, cmd);
    });
}

void ResponderThread::run()
{
    zmq::socket_t replySocket (context, zmq::socket_type::router);
    zmq::socket_t wakeSocket (context, zmq::socket_type::pair);

    try
    {
        auto endpoint = "tcp://*:" + std::to_string (port);
        replySocket.set (zmq::sockopt::linger, 0);
        replySocket.bind (endpoint);
        wakeSocket.connect (pokeEndpoint);
    }
    catch (const std::exception& e)
    {
        quitAfterBindFailure ("Error: " + juce::String (e.what()));
        return;
    }
    catch (...)
    {
        quitAfterBindFailure ("Could not bind socket");
        return;
    }

    zmq::pollitem_t items[] = {
        { replySocket.handle(), 0, ZMQ_POLLIN, 0 },
        { wakeSocket.handle(), 0, ZMQ_POLLIN, 0 }
    };

    auto windowStart = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        // While a long request is served, its reply is looked for every few milliseconds.
        const auto timeout = std::chrono::milliseconds (longRequests.isBusy() ? longRequestPollMs : -1);
        retryOnInterrupt ([&] { return zmq::poll (items, 2, timeout); });

        // A request that arrives together with a wake-up still gets its reply.
        if ((items[0].revents & ZMQ_POLLIN) != 0)
            serveOneRequest (replySocket, windowStart);

        if ((items[1].revents & ZMQ_POLLIN) != 0)
        {
            zmq::message_t wakeUp;
            retryOnInterrupt ([&] { return wakeSocket.recv (wakeUp, zmq::recv_flags::dontwait); });
        }

        sendLongRequestReply (replySocket);
    }

    // A long request still being served ends once shut-down has released it or its render has
    // stopped; its client gets the answer like any other.
    if (longRequests.isBusy())
    {
        longRequests.waitUntilServed();
        sendLongRequestReply (replySocket);
    }

    // The last reply may have been sent just now, to a request that shut-down released; give it
    // a moment to leave instead of dropping it with the socket. The wait is bounded.
    replySocket.set (zmq::sockopt::linger, finalLingerMs);
}

void ResponderThread::serveOneRequest (zmq::socket_t& replySocket, juce::uint32 windowStart)
{
    // A router socket delivers the client's envelope first: its identity, then (from request
    // sockets) an empty delimiter. The request's own frames follow.
    std::vector<zmq::message_t> envelope;
    zmq::message_t frame;

    if (! retryOnInterrupt ([&] { return replySocket.recv (frame, zmq::recv_flags::none); }))
        return;

    bool more = frame.more();
    envelope.push_back (std::move (frame));

    if (more)
    {
        retryOnInterrupt ([&] { return replySocket.recv (frame, zmq::recv_flags::none); });
        more = frame.more();

        if (frame.size() == 0)
        {
            envelope.push_back (std::move (frame));

            if (more)
            {
                retryOnInterrupt ([&] { return replySocket.recv (frame, zmq::recv_flags::none); });
                more = frame.more();
            }
        }
    }

    std::string request (static_cast<const char*> (frame.data()), frame.size());
    bool multipart = false;

    // Every frame of the request is read before it is answered.
    while (more)
    {
        multipart = true;
        retryOnInterrupt ([&] { return replySocket.recv (frame, zmq::recv_flags::none); });
        more = frame.more();
    }

    std::string reply;
    bool discarded = juce::Time::getMillisecondCounter() < windowStart + discardWindowMs;

    if (discarded)
    {
        reply = discardedReply;
    }
    else if (multipart)
    {
        reply = errorReply (multipartReply);
    }
    else if (! longRequests.isBusy() && LongRequestRunner::isLongRequest (request))
    {
        longRequests.start (std::move (envelope), request, [this] (const std::string& r) { return handleRequest (r); });
        return;
    }
    else
    {
        reply = handleRequest (request);
    }

    sendReply (replySocket, envelope, reply);

    if (discarded)
        juce::Logger::writeToLog ("Discarding request");
}

void ResponderThread::sendLongRequestReply (zmq::socket_t& replySocket)
{
    if (auto reply = longRequests.takeReply())
        sendReply (replySocket, reply->envelope, reply->text);
}

void ResponderThread::sendReply (zmq::socket_t& replySocket, std::vector<zmq::message_t>& envelope, const std::string& reply)
{
    // A client that has gone away is no reason to stop serving: the router drops the reply.
    try
    {
        for (auto& part : envelope)
            retryOnInterrupt ([&] { return replySocket.send (part, zmq::send_flags::sndmore); });

        retryOnInterrupt ([&] { return replySocket.send (zmq::buffer (reply), zmq::send_flags::none); });
    }
    catch (const zmq::error_t& e)
    {
        juce::Logger::writeToLog ("Reply not sent: " + juce::String (e.what()));
    }
}
