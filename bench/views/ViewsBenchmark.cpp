// What the shown edit views cost the engine, measured in one run with the song playing (looped,
// clips on its tracks) through a JACK dummy server, the window shown against the same window
// hidden, at the window's first size and again at 800x1000 (13 song rows in sight):
// - the "setListenerPosition" round trip, whose work runs on the message thread (which also paints
//   the views), in alternating blocks of shown and hidden;
// - the processor time of the message thread over a stretch of each state, as a share of one
//   core, and its difference per frame of the views' 30 Hz playhead.
//
//   views_bench [--requests N] [--seconds S] [--runs R]
//
// Starts its own Xvfb and `jackd -d dummy`; needs ports 5561 and 5562 free and a JACK server
// registry of its own (for example under `unshare -n -m` with a tmpfs on /dev/shm).

#include "ChildProcess.h"
#include "DensePattern.h"
#include "Percentile.h"
#include "PrivateServers.h"
#include "RequestRoundTrip.h"
#include "RoundTripReport.h"
#include "SongByCommand.h"
#include "ThreadTimes.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tembrel::bench;

namespace
{
    constexpr double songSeconds = 26.0;     // with the 4 s lead-in the song fills the lane's 30 s
    constexpr int blockSize = 100;
    constexpr double framesPerSecond = 30.0;
    constexpr auto settleTime = std::chrono::milliseconds (300);

    struct Options
    {
        int requestsPerSide = 2000;
        double cpuSeconds = 10.0;
        int runs = 2;
    };

    Options parseOptions (int argc, char** argv)
    {
        Options options;

        for (int i = 1; i + 1 < argc; i += 2)
        {
            if (std::strcmp (argv[i], "--requests") == 0)      options.requestsPerSide = std::max (blockSize, std::atoi (argv[i + 1]));
            else if (std::strcmp (argv[i], "--seconds") == 0)  options.cpuSeconds = std::max (1.0, std::atof (argv[i + 1]));
            else if (std::strcmp (argv[i], "--runs") == 0)     options.runs = std::max (1, std::atoi (argv[i + 1]));
        }

        return options;
    }

    void sleepFor (std::chrono::milliseconds ms)    { std::this_thread::sleep_for (ms); }

    void expectOk (zmq::socket_t& requester, const std::string& text)
    {
        const auto reply = requestReply (requester, text);

        if (reply != R"({"result": "ok"})")
        {
            std::fprintf (stderr, "%s: %s\n", text.c_str(), reply.c_str());
            std::exit (1);
        }
    }

    /** Song track ids that take clips by command, in the song's order. */
    std::vector<std::string> songTrackIds()
    {
        std::vector<std::string> ids { "\"click\"" };

        for (int a = 0; a < 4; ++a)  ids.push_back ("\"a" + std::to_string (a) + "\"");
        for (int b = 0; b < 3; ++b)  ids.push_back ("\"b" + std::to_string (b) + "\"");
        for (int m = 0; m < 26; ++m) ids.push_back (std::to_string (m));

        return ids;
    }

    /** The dense pattern on the routed and audio tracks, a few notes on the click track, and a
        colour of its own for every track. */
    void fillSong (zmq::socket_t& requester, const juce::File& folder)
    {
        fillSongByCommand (requester, makeDensePattern (songSeconds), songSeconds, folder);
        expectOk (requester, R"({"cmd":"insertSongClip","track":"click","pos":0,"midi":")"
                             + midiFileBase64 (makeDensePattern (songSeconds)) + "\"}");

        const auto ids = songTrackIds();

        for (size_t i = 0; i < ids.size(); ++i)
        {
            const auto colour = juce::Colour::fromHSV ((float) i / (float) ids.size(), 0.8f, 0.9f, 1.0f);
            expectOk (requester, "{\"cmd\":\"updateSongTrack\",\"track\":" + ids[i] + ",\"color\":\""
                                 + colour.toString().toStdString() + "\"}");
        }
    }

    void showWindow (zmq::socket_t& requester, bool shown)
    {
        expectOk (requester, shown ? R"({"cmd":"bringToFront"})" : R"({"cmd":"hide"})");
        sleepFor (settleTime);
    }

    /** Round trips of "setListenerPosition" in blocks, the window shown for the first side and
        hidden for the second. Each request moves the listener's playhead somewhere else. */
    InterleavedTimes timeShownAgainstHidden (zmq::socket_t& requester, int perSide)
    {
        auto positionRequest = [] (int i)
        {
            return "{\"cmd\":\"setListenerPosition\",\"pos\":" + std::to_string ((i % 40) * 0.5) + "}";
        };

        for (int i = 0; i < 200; ++i)
            roundTripMicroseconds (requester, positionRequest (i));

        InterleavedTimes times;

        for (int done = 0; done < perSide; done += blockSize)
        {
            for (auto shown : { true, false })
            {
                showWindow (requester, shown);

                for (int i = 0; i < blockSize; ++i)
                    (shown ? times.first : times.second).push_back (roundTripMicroseconds (requester, positionRequest (done + i)));
            }
        }

        return times;
    }

    struct CpuShare
    {
        double messageThread = 0.0;    // share of one core
        double wholeEngine = 0.0;
        double xServer = 0.0;
    };

    /** The window at its first size, then tall enough for 13 song rows (where the screen allows). */
    const char* const windowSizes[] = { "800x400", "800x1000" };

    /** Gives the shown window a size (moved to the screen's corner so that all of it is on the
        screen), as a person would by dragging its corner. */
    bool resizeWindow (const char* size)
    {
        const std::string width (size, std::strchr (size, 'x')), height (std::strchr (size, 'x') + 1);
        const auto command = "xdotool search --sync --onlyvisible --name '^Tembrel$' windowmove 0 0 windowsize "
                             + width + " " + height + " > /dev/null 2>&1";

        if (std::system (command.c_str()) != 0)
        {
            std::fprintf (stderr, "Could not resize the window (xdotool)\n");
            return false;
        }

        sleepFor (settleTime);
        return true;
    }

    CpuShare measureCpu (zmq::socket_t& requester, pid_t engine, pid_t xServer, bool shown, double seconds)
    {
        showWindow (requester, shown);
        const auto thread0 = threadCpuSeconds (engine, engine), process0 = processCpuSeconds (engine), x0 = processCpuSeconds (xServer);
        const auto start = std::chrono::steady_clock::now();
        sleepFor (std::chrono::milliseconds ((int) (seconds * 1000.0)));
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        return { (threadCpuSeconds (engine, engine) - thread0) / elapsed,
                 (processCpuSeconds (engine) - process0) / elapsed,
                 (processCpuSeconds (xServer) - x0) / elapsed };
    }
    struct SizeFigures
    {
        const char* size = "";
        InterleavedTimes times;
        std::vector<double> shownThread, hiddenThread, shownEngine, hiddenEngine, shownX, hiddenX;
    };

    SizeFigures measureAtSize (zmq::socket_t& requester, pid_t engine, pid_t xServer, const Options& options)
    {
        SizeFigures f;
        f.times = timeShownAgainstHidden (requester, options.requestsPerSide);

        for (int run = 0; run < options.runs; ++run)
        {
            const auto shown = measureCpu (requester, engine, xServer, true, options.cpuSeconds);
            const auto hidden = measureCpu (requester, engine, xServer, false, options.cpuSeconds);
            f.shownThread.push_back (shown.messageThread);
            f.hiddenThread.push_back (hidden.messageThread);
            f.shownEngine.push_back (shown.wholeEngine);
            f.hiddenEngine.push_back (hidden.wholeEngine);
            f.shownX.push_back (shown.xServer);
            f.hiddenX.push_back (hidden.xServer);
        }

        showWindow (requester, true);
        return f;
    }
}

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);
    const std::string binary = std::getenv ("TEMBREL_BINARY") != nullptr ? std::getenv ("TEMBREL_BINARY") : TEMBREL_BINARY;

    auto xvfb = startXvfb();
    auto jackd = startJack ("views-bench");

    char homeTemplate[] = "/tmp/views-bench-home-XXXXXX";
    const juce::File home (::mkdtemp (homeTemplate));
    const auto log = home.getChildFile ("engine.log").getFullPathName().toStdString();
    ::setenv ("TMPDIR", home.getFullPathName().toRawUTF8(), 1);

    // The log goes to a file, so that nobody has to keep reading the engine's output.
    ChildProcess engine ({ binary, "-l", log }, home.getFullPathName().toStdString(), true);

    if (! engine.waitForLine ("Initialization finished"))
        return 1;

    // Requests within the first 100 ms of the responder are discarded.
    sleepFor (std::chrono::milliseconds (300));
    zmq::context_t context;
    auto requester = connectRequester (context, "tcp://127.0.0.1:5562", 60000);

    fillSong (requester, home);
    expectOk (requester, "{\"cmd\":\"songPlay\",\"start\":0,\"end\":" + std::to_string (songSeconds) + ",\"loop\":true}");
    showWindow (requester, true);

    std::vector<SizeFigures> figures;

    for (auto* size : windowSizes)
    {
        if (size != windowSizes[0] && ! resizeWindow (size))
            return 1;

        figures.push_back (measureAtSize (requester, engine.getPid(), xvfb->getPid(), options));
        figures.back().size = size;
    }

    expectOk (requester, R"({"cmd":"stop"})");
    requestReply (requester, R"({"cmd":"quit"})");
    engine.waitForExit();
    terminate (jackd);
    terminate (xvfb);
    home.deleteRecursively();

    std::printf ("Song playing (looped, %.0f s, clips on %zu song tracks, dense MIDI and stereo noise), JACK dummy 48 kHz / 512\n",
                 songSeconds, songTrackIds().size());

    for (auto& f : figures)
    {
        std::printf ("\nwindow %s\n", f.size);
        printRoundTripReport ({ "\"setListenerPosition\" round trip (message thread)", "window shown: ", "window hidden:",
                                "ratio shown / hidden", "p50 at most 1.2" }, f.times, blockSize);

        const auto threadShown = median (f.shownThread), threadHidden = median (f.hiddenThread);
        std::printf ("processor time, median of %d stretches of %.0f s per state, as %% of one core\n", options.runs, options.cpuSeconds);
        std::printf ("  message thread:  shown %5.1f %%   hidden %5.1f %%   (goal: shown under 20 %%)\n", 100.0 * threadShown, 100.0 * threadHidden);
        std::printf ("  whole engine:    shown %5.1f %%   hidden %5.1f %%\n", 100.0 * median (f.shownEngine), 100.0 * median (f.hiddenEngine));
        std::printf ("  X server:        shown %5.1f %%   hidden %5.1f %%\n", 100.0 * median (f.shownX), 100.0 * median (f.hiddenX));
        std::printf ("  the views' share of the message thread: %.1f %% of one core, %.2f ms per frame at %.0f Hz\n",
                     100.0 * (threadShown - threadHidden), 1000.0 * (threadShown - threadHidden) / framesPerSecond, framesPerSecond);
    }

    return 0;
}
