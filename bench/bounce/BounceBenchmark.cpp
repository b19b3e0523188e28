// Bounce speed of a dense song through the engine's "bounce" command. The running engine's song
// gets a dense pattern on each of its 29 routed MIDI tracks and a clip as long as the song on each
// of its four audio tracks (through "insertSongClip"); then the song is bounced to a 24-bit WAV.
// The floor is FluidSynth alone rendering the same notes for both synthesisers (with its reverb and
// chorus on, as the engine's synthesisers have them), in the same run, at the rate of the bounced
// file. A second figure is the "echo" round trip while a bounce runs,
// against the same engine idle.
//
//   bounce_bench [--runs N] [--seconds S] [--fluid FluidR3_GM.sf2]
//
// Needs ports 5561 and 5562 free (for example under `unshare -n`); with a JACK server running
// (`jackd -d dummy`) the engine renders at that server's rate, else at 44100 Hz. Without a
// display the engine gets an Xvfb of the benchmark's own.

#include "ChildProcess.h"
#include "RequestRoundTrip.h"
#include "Percentile.h"
#include "SongAgainstFluidSynth.h"
#include "SongByCommand.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace tembrel::bench;

namespace
{
    constexpr int assumedBlockSize = 512;

    struct Bounce
    {
        double ms = -1.0;
        double sampleRate = 0.0;
        std::vector<double> echoMicroseconds;    // round trips while it ran
    };

    Bounce bounceOnce (zmq::context_t& context, zmq::socket_t& requester, const juce::File& file)
    {
        Bounce result;
        std::atomic<bool> done { false };

        std::thread echoer ([&]
        {
            auto socket = connectRequester (context, "tcp://127.0.0.1:5562", 60000);

            while (! done)
            {
                result.echoMicroseconds.push_back (roundTripMicroseconds (socket, R"({"cmd":"echo","n":1})"));
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

        const auto reply = requestReply (requester, "{\"cmd\":\"bounce\",\"file\":" + jsonQuoted (file.getFullPathName()) + "}", &result.ms);
        done = true;
        echoer.join();

        if (reply != R"({"result": "ok"})")
        {
            std::fprintf (stderr, "bounce: %s\n", reply.c_str());
            result.ms = -1.0;
            return result;
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        result.sampleRate = reader != nullptr ? reader->sampleRate : 0.0;
        file.deleteFile();
        return result;
    }

    /** The song of the given length in a fresh engine: bounce time against FluidSynth alone, and
        the echo round trip during the bounces against the idle engine. */
    int measureSong (const SongBenchOptions& options, double seconds, const std::string& binary, bool reportEcho)
    {
        char homeTemplate[] = "/tmp/bounce-bench-home-XXXXXX";
        const juce::File home (::mkdtemp (homeTemplate));
        const auto pattern = makeDensePattern (seconds);

        zmq::context_t context;
        std::vector<std::string> args { binary };

        if (auto* log = std::getenv ("BOUNCE_BENCH_ENGINE_LOG"))
            args.insert (args.end(), { "-l", log });

        ChildProcess engine (args, home.getFullPathName().toStdString(), std::getenv ("BOUNCE_BENCH_ENGINE_LOG") == nullptr);

        if (! engine.waitForLine ("Initialization finished"))
            return 1;

        // Requests within the first 100 ms of the responder are discarded.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        auto requester = connectRequester (context, "tcp://127.0.0.1:5562", 600000);
        fillSongByCommand (requester, pattern, seconds, home);

        std::vector<double> bounceMs, aloneMs, busyEcho, idleEcho;
        double sampleRate = 0.0;

        for (int run = 0; run < options.runs; ++run)
        {
            auto bounce = bounceOnce (context, requester, home.getChildFile ("bounce.wav"));

            if (bounce.ms < 0.0)
                return 1;

            sampleRate = bounce.sampleRate;
            bounceMs.push_back (bounce.ms);
            busyEcho.insert (busyEcho.end(), bounce.echoMicroseconds.begin(), bounce.echoMicroseconds.end());
            // The bounce renders the song and the 4 s after it; so does the floor.
            aloneMs.push_back (timeFluidSynthAloneForSong (options.soundFont, pattern, seconds + 4.0, sampleRate, assumedBlockSize));
        }

        auto echo = connectRequester (context, "tcp://127.0.0.1:5562", 10000);

        for (size_t i = 0; i < std::max<size_t> (busyEcho.size(), 500); ++i)
        {
            idleEcho.push_back (roundTripMicroseconds (echo, R"({"cmd":"echo","n":1})"));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        requestReply (requester, R"({"cmd":"quit"})");
        engine.waitForExit();
        home.deleteRecursively();

        const auto alone = median (aloneMs), bounced = median (bounceMs);
        std::printf ("Bounce through the command: %.0f s dense song (29 routed MIDI tracks on 2 synthesisers, 4 audio tracks with %.0f s clips) at %.0f Hz, median of %d\n",
                     seconds, seconds, sampleRate, options.runs);
        std::printf ("  FluidSynth alone, both synthesisers' notes, reverb and chorus on: %8.1f ms\n", alone);
        std::printf ("  \"bounce\" request to its reply (reverb and chorus on):            %8.1f ms\n", bounced);
        std::printf ("  ratio bounce / FluidSynth alone: %.2f (goal: at most 1.2)\n", bounced / alone);

        if (reportEcho)
        {
            std::printf ("\"echo\" round trip, %zu during the bounces and %zu with the engine idle (microseconds):\n", busyEcho.size(), idleEcho.size());
            std::printf ("  p50  during %8.1f   idle %8.1f   ratio %.2f\n", percentile (busyEcho, 0.5), percentile (idleEcho, 0.5),
                         percentile (busyEcho, 0.5) / percentile (idleEcho, 0.5));
            std::printf ("  p99  during %8.1f   idle %8.1f   ratio %.2f\n", percentile (busyEcho, 0.99), percentile (idleEcho, 0.99),
                         percentile (busyEcho, 0.99) / percentile (idleEcho, 0.99));
        }

        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    const auto options = parseSongBenchOptions (argc, argv, 60.0);

    if (! options)
        return 1;

    // The engine is a windowed program; without a display it would run without its window.
    std::unique_ptr<ChildProcess> xvfb;
    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
    {
        const auto ownDisplay = ":" + std::to_string (200 + ::getpid() % 700);
        xvfb = std::make_unique<ChildProcess> (std::vector<std::string> { "/usr/bin/Xvfb", ownDisplay, "-nolisten", "tcp" }, std::string(), true);
        ::setenv ("DISPLAY", ownDisplay.c_str(), 1);
        std::this_thread::sleep_for (std::chrono::seconds (1));
    }

    const std::string binary = std::getenv ("TEMBREL_BINARY") != nullptr ? std::getenv ("TEMBREL_BINARY") : TEMBREL_BINARY;

    if (measureSong (*options, options->seconds, binary, true) != 0)
        return 1;

    // The same song three minutes long, once.
    auto longSong = *options;
    longSong.runs = 1;
    return measureSong (longSong, 180.0, binary, false);
}
