#include "server/ResponderThread.h"
#include "server/BindFailure.h"
#include "server/CommandDispatcher.h"
#include "protocol/ErrorReplies.h"
#include "server/request/RequestFrame.h"

namespace
{
    const char* const discardedReply = "{\"result\": \"discarded\"}";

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
            return errorReply (ErrorCode::unknownError);

        return dispatchCommand (*handler, req, cmd);
    });
}

void ResponderThread::run()
{
    zmq::socket_t replySocket (context, zmq::socket_type::rep);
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
        retryOnInterrupt ([&] { return zmq::poll (items, 2, std::chrono::milliseconds (-1)); });

        // A request that arrives together with a wake-up still gets its reply.
        if ((items[0].revents & ZMQ_POLLIN) != 0)
            serveOneRequest (replySocket, windowStart);

        if ((items[1].revents & ZMQ_POLLIN) != 0)
        {
            zmq::message_t wakeUp;
            retryOnInterrupt ([&] { return wakeSocket.recv (wakeUp, zmq::recv_flags::dontwait); });
        }
    }

    // The last reply may have been sent just now, to a request that shut-down released; give it
    // a moment to leave instead of dropping it with the socket. The wait is bounded.
    replySocket.set (zmq::sockopt::linger, finalLingerMs);
}

void ResponderThread::serveOneRequest (zmq::socket_t& replySocket, juce::uint32 windowStart)
{
    zmq::message_t frame;

    if (! retryOnInterrupt ([&] { return replySocket.recv (frame, zmq::recv_flags::none); }))
        return;

    std::string request (static_cast<const char*> (frame.data()), frame.size());
    bool multipart = false;

    // A reply socket refuses to answer before every frame of the request has been read.
    while (frame.more())
    {
        multipart = true;
        retryOnInterrupt ([&] { return replySocket.recv (frame, zmq::recv_flags::none); });
    }

    std::string reply;
    bool discarded = juce::Time::getMillisecondCounter() < windowStart + discardWindowMs;

    if (discarded)
        reply = discardedReply;
    else if (multipart)
        reply = errorReply (ErrorCode::multipartRequest);
    else
        reply = handleRequest (request);

    retryOnInterrupt ([&] { return replySocket.send (zmq::buffer (reply), zmq::send_flags::none); });

    if (discarded)
        juce::Logger::writeToLog ("Discarding request");
}
