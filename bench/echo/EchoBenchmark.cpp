// Measures the request round trip of the engine's "echo" command beside a bare cppzmq REP server
// that answers the same texts, in the same run and interleaved in blocks, so that both see the
// same machine load. Prints p50 and p99 of both and their ratios.

#include <zmq.hpp>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    using Clock = std::chrono::steady_clock;

    /** The engine program as a child process, started and waited for. */
    class EngineProcess
    {
    public:
        explicit EngineProcess (const char* binary)
        {
            int pipeEnds[2];

            if (::pipe (pipeEnds) != 0)
                std::exit (1);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);

            char* argv[] = { const_cast<char*> (binary), nullptr };

            if (posix_spawn (&pid, binary, &actions, nullptr, argv, environ) != 0)
            {
                std::fprintf (stderr, "Could not start %s\n", binary);
                std::exit (1);
            }

            posix_spawn_file_actions_destroy (&actions);
            ::close (pipeEnds[1]);
            output = ::fdopen (pipeEnds[0], "r");
        }

        ~EngineProcess()
        {
            if (pid > 0)
                ::waitpid (pid, nullptr, 0);

            if (output != nullptr)
                std::fclose (output);
        }

        bool waitUntilReady()
        {
            char line[256];

            while (std::fgets (line, sizeof (line), output) != nullptr)
                if (std::strncmp (line, "Initialization finished", 23) == 0)
                    return true;

            return false;
        }

    private:
        pid_t pid = -1;
        FILE* output = nullptr;
    };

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
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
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

    double roundTripMicroseconds (zmq::socket_t& socket, const std::string& text)
    {
        auto start = Clock::now();
        socket.send (zmq::buffer (text), zmq::send_flags::none);

        zmq::message_t reply;

        if (! socket.recv (reply, zmq::recv_flags::none))
        {
            std::fprintf (stderr, "No reply\n");
            std::exit (1);
        }

        return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
    }

    double percentile (std::vector<double> values, double p)
    {
        std::sort (values.begin(), values.end());
        auto index = (std::size_t) (p * (double) (values.size() - 1) + 0.5);
        return values[index];
    }

    zmq::socket_t connectRequester (zmq::context_t& context, const std::string& endpoint)
    {
        zmq::socket_t socket (context, zmq::socket_type::req);
        socket.set (zmq::sockopt::linger, 0);
        socket.set (zmq::sockopt::rcvtimeo, 5000);
        socket.connect (endpoint);
        return socket;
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

    EngineProcess engineProcess (binary);

    if (! engineProcess.waitUntilReady())
    {
        std::fprintf (stderr, "The engine did not start\n");
        return 1;
    }

    // Requests within the first 100 ms of the responder are discarded.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    zmq::context_t context;
    auto engine = connectRequester (context, "tcp://127.0.0.1:5562");
    auto baseline = connectRequester (context, bare.endpoint);

    auto requests = makeRequests();
    std::vector<double> engineTimes, bareTimes;

    for (int i = 0; i < 200; ++i)  // warm-up of both paths
    {
        roundTripMicroseconds (engine, requests[(std::size_t) i % requests.size()]);
        roundTripMicroseconds (baseline, requests[(std::size_t) i % requests.size()]);
    }

    for (int done = 0; done < requestsPerSide; done += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
            engineTimes.push_back (roundTripMicroseconds (engine, requests[(std::size_t) (done + i) % requests.size()]));

        for (int i = 0; i < blockSize; ++i)
            bareTimes.push_back (roundTripMicroseconds (baseline, requests[(std::size_t) (done + i) % requests.size()]));
    }

    roundTripMicroseconds (engine, R"({"cmd":"quit"})");

    auto engineP50 = percentile (engineTimes, 0.50), engineP99 = percentile (engineTimes, 0.99);
    auto bareP50 = percentile (bareTimes, 0.50), bareP99 = percentile (bareTimes, 0.99);

    std::printf ("echo round trip, %zu requests per side, interleaved in blocks of %d\n", engineTimes.size(), blockSize);
    std::printf ("  engine:      p50 %8.1f us   p99 %8.1f us\n", engineP50, engineP99);
    std::printf ("  bare server: p50 %8.1f us   p99 %8.1f us\n", bareP50, bareP99);
    std::printf ("  ratio engine/bare: p50 %.2f   p99 %.2f   (goal: p50 at most 1.5)\n", engineP50 / bareP50, engineP99 / bareP99);
    return 0;
}
