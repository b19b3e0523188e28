// Measures, in one run and side by side with their baselines:
// - the request round trip of "setListenerPosition", whose work runs on the engine's message
//   thread, against "echo", which the responder thread answers by itself, interleaved in blocks;
// - the engine's start-up (exec to {"msg":"started"}) and its resident memory at that moment,
//   against a process of FluidSynth alone that loads each distinct SoundFont file of the engine's
//   layout once (exec to loaded), which is the floor for an engine with five synthesisers.

#include <fluidsynth.h>
#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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

    const char* const soundfonts[] = { "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2" };

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    double percentile (std::vector<double> values, double p)
    {
        std::sort (values.begin(), values.end());
        return values[(std::size_t) (p * (double) (values.size() - 1) + 0.5)];
    }

    /** Resident memory of a process in MB, from its status file. */
    double residentMegabytes (pid_t pid)
    {
        std::ifstream status ("/proc/" + std::to_string (pid) + "/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::atof (line.c_str() + 6) / 1024.0;

        return 0.0;
    }

    /** A child process with its standard output on a pipe; killed and reaped when it goes. */
    class Child
    {
    public:
        Child (std::vector<std::string> args, const std::string& home)
        {
            int pipeEnds[2];

            if (::pipe (pipeEnds) != 0)
                std::exit (1);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
            posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back (a.data());
            argv.push_back (nullptr);

            // A private HOME keeps the engine's data folder out of the user's.
            std::vector<std::string> envStrings { "HOME=" + home };
            for (auto** e = environ; *e != nullptr; ++e)
                if (std::strncmp (*e, "HOME=", 5) != 0)
                    envStrings.push_back (*e);

            std::vector<char*> envp;
            for (auto& e : envStrings)
                envp.push_back (e.data());
            envp.push_back (nullptr);

            if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            {
                std::fprintf (stderr, "Could not start %s\n", argv[0]);
                std::exit (1);
            }

            posix_spawn_file_actions_destroy (&actions);
            ::close (pipeEnds[1]);
            output = ::fdopen (pipeEnds[0], "r");
        }

        ~Child()
        {
            // Only ever this child: a pid of 0 or below would signal whole process groups.
            if (pid > 0)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }

            std::fclose (output);
        }

        bool waitForLine (const char* start)
        {
            char line[256];

            while (std::fgets (line, sizeof (line), output) != nullptr)
                if (std::strncmp (line, start, std::strlen (start)) == 0)
                    return true;

            return false;
        }

        /** Lets the child end by itself (after a quit request) before the destructor's kill. */
        void waitForExit()
        {
            if (pid > 0)
                ::waitpid (pid, nullptr, 0);

            pid = 0;
        }

        pid_t pid = -1;

    private:
        FILE* output = nullptr;
    };

    //==============================================================================
    /** The baseline process: one FluidSynth synthesiser loading each file once. */
    int loadSoundfontsAndWait()
    {
        auto* settings = new_fluid_settings();
        auto* synth = new_fluid_synth (settings);

        for (auto* file : soundfonts)
            if (fluid_synth_sfload (synth, file, 1) == FLUID_FAILED)
                std::fprintf (stderr, "cannot load %s\n", file);

        std::printf ("loaded\n");
        std::fflush (stdout);
        ::pause();
        return 0;
    }

    struct StartupCost
    {
        double milliseconds = 0.0;
        double megabytes = 0.0;
    };

    StartupCost measureBaselineStartup (const std::string& self, const std::string& home)
    {
        auto start = Clock::now();
        Child child ({ self, "--load-soundfonts" }, home);

        if (! child.waitForLine ("loaded"))
            std::exit (1);

        return { millisecondsSince (start), residentMegabytes (child.pid) };
    }

    zmq::socket_t connectRequester (zmq::context_t& context)
    {
        zmq::socket_t socket (context, zmq::socket_type::req);
        socket.set (zmq::sockopt::linger, 0);
        socket.set (zmq::sockopt::rcvtimeo, 10000);
        socket.connect ("tcp://127.0.0.1:5562");
        return socket;
    }

    double roundTripMicroseconds (zmq::socket_t& socket, const std::string& text)
    {
        auto start = Clock::now();
        socket.send (zmq::buffer (text), zmq::send_flags::none);

        zmq::message_t reply;

        if (! socket.recv (reply, zmq::recv_flags::none))
        {
            std::fprintf (stderr, "No reply to %s\n", text.c_str());
            std::exit (1);
        }

        return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
    }

    /** Starts the engine, measures it up to "started", then runs `whileRunning` and quits it. */
    template <typename Work>
    StartupCost runEngine (const std::string& binary, const std::string& home, Work&& whileRunning)
    {
        zmq::context_t context;
        zmq::socket_t subscriber (context, zmq::socket_type::sub);
        subscriber.set (zmq::sockopt::linger, 0);
        subscriber.set (zmq::sockopt::subscribe, "");
        subscriber.set (zmq::sockopt::rcvtimeo, 30000);
        subscriber.set (zmq::sockopt::reconnect_ivl, 5);
        subscriber.connect ("tcp://127.0.0.1:5561");

        auto start = Clock::now();
        Child engine ({ binary }, home);
        StartupCost cost;

        for (;;)
        {
            zmq::message_t message;

            if (! subscriber.recv (message, zmq::recv_flags::none))
            {
                std::fprintf (stderr, "The engine did not start\n");
                std::exit (1);
            }

            if (message.to_string() == R"({"msg":"started"})")
                break;
        }

        cost = { millisecondsSince (start), residentMegabytes (engine.pid) };

        engine.waitForLine ("Initialization finished");
        // Requests within the first 100 ms of the responder are discarded.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));

        auto requester = connectRequester (context);
        whileRunning (requester);
        roundTripMicroseconds (requester, R"({"cmd":"quit"})");
        engine.waitForExit();
        return cost;
    }
}

int main (int argc, char** argv)
{
    if (argc > 1 && std::strcmp (argv[1], "--load-soundfonts") == 0)
        return loadSoundfontsAndWait();

    const int requestsPerSide = argc > 1 ? std::max (100, std::atoi (argv[1])) : 2000;
    const int startups = argc > 2 ? std::max (1, std::atoi (argv[2])) : 3;
    const int blockSize = 100;
    const std::string binary = std::getenv ("TEMBREL_BINARY") != nullptr ? std::getenv ("TEMBREL_BINARY") : TEMBREL_BINARY;
    const std::string self = "/proc/self/exe";

    char homeTemplate[] = "/tmp/facade-bench-home-XXXXXX";
    const std::string home = ::mkdtemp (homeTemplate);

    std::vector<double> engineMs, engineMb, baselineMs, baselineMb;

    // Start-ups alternate, so that both sides see the same page cache and machine load.
    for (int i = 0; i < startups; ++i)
    {
        auto baseline = measureBaselineStartup (self, home);
        baselineMs.push_back (baseline.milliseconds);
        baselineMb.push_back (baseline.megabytes);

        auto engine = runEngine (binary, home, [] (zmq::socket_t&) {});
        engineMs.push_back (engine.milliseconds);
        engineMb.push_back (engine.megabytes);
    }

    std::vector<double> marshalledTimes, echoTimes;
    const std::string marshalled = R"({"cmd":"setListenerPosition","pos":1.5})";
    const std::string echo = R"({"cmd":"echo","pos":1.5})";

    runEngine (binary, home, [&] (zmq::socket_t& requester)
    {
        for (int i = 0; i < 200; ++i)  // warm-up of both paths
        {
            roundTripMicroseconds (requester, marshalled);
            roundTripMicroseconds (requester, echo);
        }

        for (int done = 0; done < requestsPerSide; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                marshalledTimes.push_back (roundTripMicroseconds (requester, marshalled));

            for (int i = 0; i < blockSize; ++i)
                echoTimes.push_back (roundTripMicroseconds (requester, echo));
        }
    });

    std::system (("rm -rf '" + home + "'").c_str());

    auto mP50 = percentile (marshalledTimes, 0.5), mP99 = percentile (marshalledTimes, 0.99);
    auto eP50 = percentile (echoTimes, 0.5), eP99 = percentile (echoTimes, 0.99);

    std::printf ("round trip, %zu requests per side, interleaved in blocks of %d\n", marshalledTimes.size(), blockSize);
    std::printf ("  setListenerPosition (message thread): p50 %8.1f us   p99 %8.1f us\n", mP50, mP99);
    std::printf ("  echo (responder thread):              p50 %8.1f us   p99 %8.1f us\n", eP50, eP99);
    std::printf ("  ratio: p50 %.2f   p99 %.2f   (goal: p50 under 2)\n", mP50 / eP50, mP99 / eP99);

    auto median = [] (const std::vector<double>& v) { return percentile (v, 0.5); };
    std::printf ("start-up, median of %d per side\n", startups);
    std::printf ("  engine, exec to \"started\" (includes its 250 ms wait after the bind): %8.1f ms   RSS %7.1f MB\n",
                 median (engineMs), median (engineMb));
    std::printf ("  FluidSynth alone, each SoundFont file once:                        %8.1f ms   RSS %7.1f MB\n",
                 median (baselineMs), median (baselineMb));
    std::printf ("  ratio: time %.2f   memory %.2f   (goal: at most 1.3)\n",
                 median (engineMs) / median (baselineMs), median (engineMb) / median (baselineMb));
    std::printf ("  time ratio without the engine's fixed 250 ms wait: %.2f\n",
                 (median (engineMs) - 250.0) / median (baselineMs));
    return 0;
}
