// Measures the round trip of "setListenerPosition", whose work runs on the engine's message
// thread, against "echo", which the responder thread answers by itself, in the same engine and
// interleaved in blocks, while the engine plays through a JACK dummy device (its own server, so
// the device callback, the playback contexts' timers and the window all run as they do in use).

#include "ChildProcess.h"
#include "RequestRoundTrip.h"
#include "RoundTripReport.h"

#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tembrel::bench;

int main (int argc, char** argv)
{
    const int requestsPerSide = argc > 1 ? std::max (100, std::atoi (argv[1])) : 3000;
    const int blockSize = 100;
    const std::string binary = std::getenv ("TEMBREL_BINARY") != nullptr ? std::getenv ("TEMBREL_BINARY") : TEMBREL_BINARY;
    const std::string serverName = "tembrel-hop-bench";

    // As root the server runs its clients in real time, as a user's audio setup would.
    std::vector<std::string> jackArgs { "/usr/bin/jackd", "-n", serverName };

    if (::geteuid() != 0)
        jackArgs.push_back ("-r");

    for (auto* arg : { "-d", "dummy", "-r", "48000", "-p", "512" })
        jackArgs.push_back (arg);

    ChildProcess jackd (jackArgs, {}, true);
    ::setenv ("JACK_DEFAULT_SERVER", serverName.c_str(), 1);

    if (std::system ("jack_wait -w -t 10 > /dev/null") != 0)
    {
        std::fprintf (stderr, "The JACK server did not start\n");
        return 1;
    }

    char homeTemplate[] = "/tmp/hop-bench-home-XXXXXX";
    const std::string home = ::mkdtemp (homeTemplate);

    InterleavedTimes times;

    {
        ChildProcess engine ({ binary }, home, true);

        if (! engine.waitForLine ("Initialization finished"))
        {
            std::fprintf (stderr, "The engine did not start\n");
            return 1;
        }

        // Requests within the first 100 ms of the responder are discarded.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));

        zmq::context_t context;
        auto requester = connectRequester (context, "tcp://127.0.0.1:5562", 10000);
        const std::string marshalled = R"({"cmd":"setListenerPosition","pos":1.5})";
        const std::string echo = R"({"cmd":"echo","pos":1.5})";

        times = timeInterleavedBlocks (requestsPerSide, blockSize,
                                       [&] (int) { return roundTripMicroseconds (requester, marshalled); },
                                       [&] (int) { return roundTripMicroseconds (requester, echo); });

        roundTripMicroseconds (requester, R"({"cmd":"quit"})");
        engine.waitForExit();
    }

    std::system (("rm -rf '" + home + "'").c_str());

    printRoundTripReport ({ "round trip with a JACK dummy device open (48 kHz, 512 frames)",
                            "setListenerPosition (message thread):", "echo (responder thread):             ",
                            "ratio", "p50 at most 1.5" }, times, blockSize);
    return 0;
}
