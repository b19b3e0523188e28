#include "server/ResponderThread.h"
#include "server/BindFailure.h"
#include "server/CommandDispatcher.h"
#include "server/LoopbackBinding.h"
#include "server/RetryOnInterrupt.h"
#include "server/RoutedMessages.h"
#include "protocol/ErrorReplies.h"
#include "server/request/RequestFrame.h"

namespace
{
    const char* const discardedReply = "{\"result\": \"discarded\"}";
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
            return errorReply (ErrorCode::unknownError);

        return dispatchCommand (*handler, req, cmd);
    });
}

void ResponderThread::run()
{
    // A router socket keeps each peer's envelope with its request, so a peer that breaks off
    // mid-request or sends garbage costs only its own reply; request clients cannot tell it from
    // a reply socket.
    zmq::socket_t requestSocket (context, zmq::socket_type::router);
    zmq::socket_t wakeSocket (context, zmq::socket_type::pair);

    try
    {
        requestSocket.set (zmq::sockopt::linger, 0);
        requestSocket.set (zmq::sockopt::maxmsgsize, socketFrameLimit);
        bindToLoopback (requestSocket, port);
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
        { requestSocket.handle(), 0, ZMQ_POLLIN, 0 },
        { wakeSocket.handle(), 0, ZMQ_POLLIN, 0 }
    };

    auto windowStart = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        // While a long request is served, its reply is looked for every millisecond.
        const auto timeout = std::chrono::milliseconds (longRequests.isBusy() ? longRequestPollMs : -1);
        retryOnInterrupt ([&] { return zmq::poll (items, 2, timeout); });

        // A request that arrives together with a wake-up still gets its reply.
        if ((items[0].revents & ZMQ_POLLIN) != 0)
            serveOneRequest (requestSocket, windowStart);

        if ((items[1].revents & ZMQ_POLLIN) != 0)
        {
            zmq::message_t wakeUp;
            retryOnInterrupt ([&] { return wakeSocket.recv (wakeUp, zmq::recv_flags::dontwait); });
        }

        sendLongRequestReply (requestSocket);
    }

    // A long request still being served ends once shut-down has released it or its render has
    // stopped; its client gets the answer like any other.
    if (longRequests.isBusy())
    {
        longRequests.waitUntilServed();
        sendLongRequestReply (requestSocket);
    }

    // The last reply may have been sent just now, to a request that shut-down released; give it
    // a moment to leave instead of dropping it with the socket. The wait is bounded.
    requestSocket.set (zmq::sockopt::linger, finalLingerMs);
}

void ResponderThread::serveOneRequest (zmq::socket_t& requestSocket, juce::uint32 windowStart)
{
    RoutedRequest request;

    if (! receiveRoutedRequest (requestSocket, request))
        return;

    std::string reply;
    bool discarded = juce::Time::getMillisecondCounter() < windowStart + discardWindowMs;

    if (discarded)
    {
        reply = discardedReply;
    }
    else if (request.multipart)
    {
        reply = errorReply (ErrorCode::multipartRequest);
    }
    else if (LongRequestRunner::isLongRequest (request.text))
    {
        // One that has just finished frees the runner first.
        sendLongRequestReply (requestSocket);

        if (! longRequests.isBusy())
        {
            longRequests.start (std::move (request.envelope), std::move (request.text),
                                [this] (const std::string& r) { return handleRequest (r); });
            return;
        }

        // A second bounce is never served here: on this thread it would keep every other client
        // waiting for the whole render. A large insertion takes its turn here with the rest.
        if (peekCommandName (request.text) == "bounce")
            reply = errorReply (ErrorCode::bounceRunning);
        else
            reply = handleRequest (request.text);
    }
    else
    {
        reply = handleRequest (request.text);
    }

    sendRoutedReply (requestSocket, request.envelope, reply);

    if (discarded)
        juce::Logger::writeToLog ("Discarding request");
}

void ResponderThread::sendLongRequestReply (zmq::socket_t& requestSocket)
{
    if (auto reply = longRequests.takeReply())
        sendRoutedReply (requestSocket, reply->envelope, reply->text);
}
