#include "server/LoopbackBinding.h"

#include <juce_core/juce_core.h>

#include <string>

void bindToLoopback (zmq::socket_t& socket, int port)
{
    const auto portText = std::to_string (port);

    // The IPv4 address comes first: binding it is what decides whether the port can be served.
    socket.set (zmq::sockopt::ipv6, true);
    socket.bind ("tcp://127.0.0.1:" + portText);

    try
    {
        socket.bind ("tcp://[::1]:" + portText);
    }
    catch (const zmq::error_t& e)
    {
        juce::Logger::writeToLog ("bindToLoopback: port " + juce::String (port) + " served on 127.0.0.1 only, not on ::1 ("
                                  + juce::String (e.what()) + ")");
    }
}
