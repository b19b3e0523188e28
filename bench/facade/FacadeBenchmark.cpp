// Measures, in one run and side by side with their baselines:
// - the request round trip of "setListenerPosition", whose work runs on the engine's message
//   thread, against "echo", which the responder thread answers by itself, interleaved in blocks;
// - the engine's start-up (exec to {"msg":"started"}) and its resident memory at that moment,
//   against a process of FluidSynth alone that loads each distinct SoundFont file of the engine's
//   layout once (exec to loaded), which is the floor for an engine with five synthesisers.

#include "ChildProcess.h"
#include "RequestRoundTrip.h"
#include "ResidentMemory.h"
#include "RoundTripReport.h"

#include <fluidsynth.h>
#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        double megabytes = 0.0;
    };

    StartupCost measureBaselineStartup (const std::string& self, const std::string& home)
    {
        auto start = Clock::now();
        ChildProcess child ({ self, "--load-soundfonts" }, home, true);

        if (! child.waitForLine ("loaded"))
            std::exit (1);

        return { millisecondsSince (start), residentMegabytes (child.getPid()) };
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
        ChildProcess engine ({ binary }, home, true);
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

        cost = { millisecondsSince (start), residentMegabytes (engine.getPid()) };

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
