// Measures, in one run and side by side with their baselines:
// - the request round trip of "setListenerPosition", whose work runs on the engine's message
//   thread, against "echo", which the responder thread answers by itself, interleaved in blocks;
// - the engine's start-up (exec to {"msg":"started"}) and its resident memory at that moment,
//   against a process of FluidSynth alone that loads each distinct SoundFont file of the engine's
//   layout once (exec to loaded), which is the floor for an engine with five synthesisers; once
//   with no audio server and once beside a private `jackd -d dummy` server, where the engine's
//   memory is counted without the server's shared segments (RssShmem) and the JACK clients it
//   opens before "started" are counted from the server's own log.

#include "ChildProcess.h"
#include "RequestRoundTrip.h"
#include "ResidentMemory.h"
#include "RoundTripReport.h"

#include <fluidsynth.h>
#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tembrel::bench;

namespace
{
    using Clock = std::chrono::steady_clock;

    const char* const soundfonts[] = { "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2" };

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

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
        double megabytes = 0.0;         // resident
        double ownMegabytes = 0.0;      // resident, less shared memory (an audio server's segments)
        Clock::time_point start, started;
    };

    StartupCost measureCost (Clock::time_point start, pid_t pid)
    {
        const auto resident = residentMegabytes (pid);
        return { millisecondsSince (start), resident, resident - sharedResidentMegabytes (pid), start, Clock::now() };
    }

    StartupCost measureBaselineStartup (const std::string& self, const std::string& home)
    {
        auto start = Clock::now();
        ChildProcess child ({ self, "--load-soundfonts" }, home, true);

        if (! child.waitForLine ("loaded"))
            std::exit (1);

        return measureCost (start, child.getPid());
    }

    //==============================================================================
    /** A private JACK dummy server for the benchmark's children (through JACK_DEFAULT_SERVER),
        talking verbosely, so that every client that opens is seen in its log as it happens. */
    class CountingJackServer
    {
    public:
        explicit CountingJackServer (const std::string& name)
            : server ({ "/bin/sh", "-c", "exec stdbuf -oL -eL jackd -v -n '" + name + "' -d dummy -r 48000 -p 512 2>&1" })
        {
            ::setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
            reader = std::thread ([this] { readLog(); });

            if (std::system ("jack_wait -w -t 10 > /dev/null") != 0)
            {
                std::fprintf (stderr, "The JACK server did not start\n");
                std::exit (1);
            }
        }

        ~CountingJackServer()
        {
            server.stop (SIGTERM);
            reader.join();
        }

        /** The names of the clients that opened between the two moments. */
        std::vector<std::string> clientsOpened (Clock::time_point from, Clock::time_point to)
        {
            const std::lock_guard<std::mutex> sl (lock);
            std::vector<std::string> names;

            for (auto& [when, name] : opens)
                if (when >= from && when <= to)
                    names.push_back (name);

            return names;
        }

    private:
        void readLog()
        {
            const std::string marker = "ClientExternalOpen:", nameField = "name = ";

            for (std::string line; server.readLine (line);)
            {
                if (line.find (marker) == std::string::npos)
                    continue;

                const auto namePosition = line.find (nameField);
                const std::lock_guard<std::mutex> sl (lock);
                opens.emplace_back (Clock::now(), namePosition == std::string::npos ? line : line.substr (namePosition + nameField.size()));
            }
        }

        ChildProcess server;
        std::thread reader;
        std::mutex lock;
        std::vector<std::pair<Clock::time_point, std::string>> opens;
    };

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
        ChildProcess engine ({ binary }, home, true);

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

        const auto cost = measureCost (start, engine.getPid());

        engine.waitForLine ("Initialization finished");
        // Requests within the first 100 ms of the responder are discarded.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));

        auto requester = connectRequester (context, "tcp://127.0.0.1:5562", 10000);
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

    // Start-ups alternate, so that both sides see the same page cache and machine load.
    struct StartupSeries
    {
        std::vector<double> engineMs, engineMb, engineOwnMb, baselineMs, baselineMb;
        std::vector<double> jackClientOpens;
        std::vector<std::string> lastClients;

        void add (const StartupCost& engine, const StartupCost& baseline)
        {
            engineMs.push_back (engine.milliseconds);
            engineMb.push_back (engine.megabytes);
            engineOwnMb.push_back (engine.ownMegabytes);
            baselineMs.push_back (baseline.milliseconds);
            baselineMb.push_back (baseline.megabytes);
        }
    };

    StartupSeries withoutServer, withServer;

    // No server: a server name nobody uses, so that a JACK server elsewhere on the machine is not found.
    ::setenv ("JACK_DEFAULT_SERVER", ("tembrel-bench-none-" + std::to_string (::getpid())).c_str(), 1);

    for (int i = 0; i < startups; ++i)
    {
        auto baseline = measureBaselineStartup (self, home);
        withoutServer.add (runEngine (binary, home, [] (zmq::socket_t&) {}), baseline);
    }

    {
        CountingJackServer jack ("tembrel-bench-" + std::to_string (::getpid()));

        for (int i = 0; i < startups; ++i)
        {
            auto baseline = measureBaselineStartup (self, home);
            auto engine = runEngine (binary, home, [] (zmq::socket_t&) {});
            withServer.add (engine, baseline);

            // The server logs an open a moment after the client asked; a short grace for the last ones.
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            withServer.lastClients = jack.clientsOpened (engine.start, engine.started);
            withServer.jackClientOpens.push_back ((double) withServer.lastClients.size());
        }
    }

    InterleavedTimes times;
    const std::string marshalled = R"({"cmd":"setListenerPosition","pos":1.5})";
    const std::string echo = R"({"cmd":"echo","pos":1.5})";

    runEngine (binary, home, [&] (zmq::socket_t& requester)
    {
        times = timeInterleavedBlocks (requestsPerSide, blockSize,
                                       [&] (int) { return roundTripMicroseconds (requester, marshalled); },
                                       [&] (int) { return roundTripMicroseconds (requester, echo); });
    });

    std::system (("rm -rf '" + home + "'").c_str());

    printRoundTripReport ({ "round trip", "setListenerPosition (message thread):", "echo (responder thread):             ",
                            "ratio", "p50 under 2" }, times, blockSize);

    auto printSeries = [startups] (const char* heading, const StartupSeries& series, bool countsClients)
    {
        std::printf ("start-up %s, median of %d per side\n", heading, startups);
        std::printf ("  engine, exec to \"started\":              %8.1f ms   RSS %7.1f MB, less shared memory %7.1f MB\n",
                     median (series.engineMs), median (series.engineMb), median (series.engineOwnMb));
        std::printf ("  FluidSynth alone, each SoundFont once:   %8.1f ms   RSS %7.1f MB\n",
                     median (series.baselineMs), median (series.baselineMb));
        std::printf ("  ratio: time %.2f (goal: at most 1.15)   memory less shared %.2f (goal: at most 1.1)   memory %.2f\n",
                     median (series.engineMs) / median (series.baselineMs),
                     median (series.engineOwnMb) / median (series.baselineMb),
                     median (series.engineMb) / median (series.baselineMb));

        if (countsClients)
        {
            std::printf ("  JACK clients opened before \"started\": %.0f (last start-up:", median (series.jackClientOpens));

            for (auto& name : series.lastClients)
                std::printf (" %s", name.c_str());

            std::printf (")\n");
        }
    };

    printSeries ("without an audio server", withoutServer, false);
    printSeries ("beside a jackd -d dummy server", withServer, true);
    return 0;
}
