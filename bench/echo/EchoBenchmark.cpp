// Measures the request round trip of the engine's "echo" command beside a bare cppzmq REP server
// that answers the same texts, in the same run and interleaved in blocks, so that both see the
// same machine load. Prints p50 and p99 of both and their ratios.

#include "ChildProcess.h"
#include "RequestRoundTrip.h"
#include "RoundTripReport.h"
#include "StopChild.h"

#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tembrel::bench;

namespace
{
    /** The baseline: a REP socket that answers every request with its own text. Like the engine
        it runs in a process of its own, so that both sides pay the same for crossing processes. */
    class BareEchoServer
    {
    public:
        BareEchoServer()
        {
            int pipeEnds[2];

            if (::pipe (pipeEnds) != 0)
                std::exit (1);

            pid = ::fork();

            if (pid == 0)
            {
                ::close (pipeEnds[0]);
                serve (pipeEnds[1]);
                std::_Exit (0);
            }

            ::close (pipeEnds[1]);
            char text[256] = {};
            auto length = ::read (pipeEnds[0], text, sizeof (text) - 1);
            ::close (pipeEnds[0]);
            endpoint = length > 0 ? std::string (text, (std::size_t) length) : std::string();
        }

        ~BareEchoServer()
        {
            // A failed fork leaves -1 here, which stopChild refuses to signal.
            stopChild (pid, SIGTERM);
        }

        std::string endpoint;

    private:
        static void serve (int endpointPipe)
        {
            zmq::context_t context;
            zmq::socket_t socket (context, zmq::socket_type::rep);
            socket.set (zmq::sockopt::linger, 0);
            socket.bind ("tcp://127.0.0.1:*");

            auto bound = socket.get (zmq::sockopt::last_endpoint);
            if (::write (endpointPipe, bound.data(), bound.size()) < 0)
                std::_Exit (1);
            ::close (endpointPipe);

            for (;;)
            {
                zmq::message_t request;

                if (socket.recv (request, zmq::recv_flags::none))
                    socket.send (request, zmq::send_flags::none);
            }
        }

        pid_t pid = -1;
    };

    std::vector<std::string> makeRequests()
    {
        std::string numbers, words;

        for (int i = 0; i < 50; ++i)
        {
            numbers += (i > 0 ? "," : "") + std::to_string (i * 7);
            words += std::string (i > 0 ? "," : "") + "\"word" + std::to_string (i) + "\"";
        }

        return {
            R"({"cmd":"echo"})",
            R"({"cmd":"echo","start":[8,"beats"],"end":12.5,"loop":true})",
            R"({"cmd":"echo","track":"a2","numbers":[)" + numbers + "],\"words\":[" + words + "]}",
        };
    }
}

int main (int argc, char** argv)
{
    const int requestsPerSide = argc > 1 ? std::max (100, std::atoi (argv[1])) : 3000;
    const int blockSize = 100;
    const char* binary = std::getenv ("TEMBREL_BINARY") != nullptr ? std::getenv ("TEMBREL_BINARY") : TEMBREL_BINARY;

    // The baseline's process is forked before this one starts any threads of its own.
    BareEchoServer bare;

    if (bare.endpoint.empty())
    {
        std::fprintf (stderr, "The bare server did not start\n");
        return 1;
    }

    ChildProcess engineProcess ({ binary });

    if (! engineProcess.waitForLine ("Initialization finished"))
    {
        std::fprintf (stderr, "The engine did not start\n");
        return 1;
    }

    // Requests within the first 100 ms of the responder are discarded.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    zmq::context_t context;
    auto engine = connectRequester (context, "tcp://127.0.0.1:5562", 5000);
    auto baseline = connectRequester (context, bare.endpoint, 5000);

    const auto requests = makeRequests();
    const auto requestNumber = [&] (int i) -> const std::string& { return requests[(std::size_t) i % requests.size()]; };

    const auto times = timeInterleavedBlocks (requestsPerSide, blockSize,
                                              [&] (int i) { return roundTripMicroseconds (engine, requestNumber (i)); },
                                              [&] (int i) { return roundTripMicroseconds (baseline, requestNumber (i)); });

    roundTripMicroseconds (engine, R"({"cmd":"quit"})");
    engineProcess.waitForExit();

    printRoundTripReport ({ "echo round trip", "engine:     ", "bare server:", "ratio engine/bare", "p50 at most 1.5" }, times, blockSize);
    return 0;
}
