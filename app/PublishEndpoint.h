#pragma once

#include <zmq.hpp>

#include <chrono>
#include <exception>

/** The program's ZeroMQ context and the publish socket, bound on construction.

    Subscribers need a moment after the port appears before they receive anything, so "started"
    waits a settling pause after the bind. Binding first, before the engine is built, lets that
    pause run while the engine is being set up instead of after it. A bind that fails is kept and
    reported when the pause is over, where the start-up decides what to do about it. */
class PublishEndpoint
{
public:
    PublishEndpoint (int port, std::chrono::milliseconds settlingPause);

    /** Returns once the settling pause since the bind has passed (at once when it has); throws
        the bind's failure instead when the socket could not be bound. */
    void waitUntilSettled() const;

    zmq::context_t zmqContext;
    zmq::socket_t publishSocket;

private:
    std::exception_ptr bindFailure;
    std::chrono::steady_clock::time_point settledAt;
};
