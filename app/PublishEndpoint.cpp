/*
 * Binds the publish socket on construction and records when the settling pause ends;
 * waitUntilSettled rethrows a stored bind failure or else sleeps until then.
 */
#include "app/PublishEndpoint.h"
#include "server/LoopbackBinding.h"

#include <thread>

PublishEndpoint::PublishEndpoint (int port, std::chrono::milliseconds settlingPause)
    : publishSocket (zmqContext, zmq::socket_type::pub)
{
    try
    {
        publishSocket.set (zmq::sockopt::linger, 0);
        publishSocket.set (zmq::sockopt::immediate, true);
        bindToLoopback (publishSocket, port);
    }
    catch (...)
    {
        bindFailure = std::current_exception();
    }

    // The pause is counted from here even when the bind failed.
    settledAt = std::chrono::steady_clock::now() + settlingPause;
}

void PublishEndpoint::waitUntilSettled() const
{
    if (bindFailure != nullptr)
        std::rethrow_exception (bindFailure);

    std::this_thread::sleep_until (settledAt);
}
