#pragma once

#include "server/LongRequestRunner.h"

#include "protocol/RequestLimits.h"

#include <juce_core/juce_core.h>
#include <zmq.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Tembrel;

/** Serves the request/reply socket: binds a router socket on the loopback interface at the given
    port, waits for requests without a time-out and answers each, in the envelope it came in, with
    the reply of the command dispatcher, one at a time, except that a long request (a bounce) is
    served on a thread of its own while the others go on being answered; a second long request
    while one is served is answered "bounceRunning". Requests that arrive within 100 ms of the
    start are answered {"result": "discarded"}.

    A pair socket on "inproc://responder" wakes the loop so that it can end. The object must be
    destroyed before the context it was given, and before the handler. */
class ResponderThread : public juce::Thread
{
public:
    ResponderThread (zmq::context_t& context, int port);
    ~ResponderThread() override;

    /** The engine facade that the commands call. Set before startThread(). */
    void setHandler (Tembrel* engine);

    void run() override;

    /** Wakes the serving loop without blocking; a wake-up that goes nowhere is ignored. */
    void poke();

    /** The reply text for one request (runs on this thread). */
    std::string handleRequest (const std::string& request);

    static constexpr const char* pokeEndpoint = "inproc://responder";
    static constexpr juce::uint32 discardWindowMs = 100;
    static constexpr int finalLingerMs = 100;
    /** How often the reply of a long request is looked for while it is served: a large insertion
        takes a fraction of a second, and its client should not wait much longer than that. */
    static constexpr int longRequestPollMs = 1;

    /** Frames above this size cost the sending peer its connection without being read whole; those
        between the request size limit and this one are answered "requestTooLarge". */
    static constexpr std::int64_t socketFrameLimit = 2 * (std::int64_t) RequestLimits::requestSizeLimit;

private:
    void serveOneRequest (zmq::socket_t& requestSocket, juce::uint32 windowStart);
    void sendLongRequestReply (zmq::socket_t& requestSocket);

    LongRequestRunner longRequests;

    zmq::context_t& context;
    std::unique_ptr<zmq::socket_t> pokeSocket;
    int port;
    Tembrel* handler = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResponderThread)
};
