// What large content from one client costs, measured in one run against baselines:
// - the "echo" round trip from one client while another inserts a Standard MIDI File as large as
//   the engine takes (every event RequestLimits allows, written with running status) on a song
//   track, against the same round trip with the engine idle. Goal: no echo takes more than
//   100 ms while the file is read and inserted. The insertion's own time is printed too.
// - "insertSongClip" of clip states nested 30,000 and 1,000,000 elements deep, refused, against
//   a request of the same size that names no command, which costs only its receiving and
//   parsing (a request of 64 KiB or more also goes to a thread of its own first). Goal: refused
//   within 100 ms.
//
//   large_content_bench [--runs N]
//
// Starts its own Xvfb and `jackd -d dummy`, so the engine runs with its audio device open; needs
// ports 5561 and 5562 free and a JACK registry of its own (for example under `unshare -n -m` with
// a tmpfs on /dev/shm).

#include "ChildProcess.h"
#include "Percentile.h"
#include "PrivateServers.h"
#include "RequestRoundTrip.h"
#include "SongByCommand.h"

#include "protocol/RequestLimits.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace tembrel::bench;

namespace
{
    std::string bigEndian (std::uint32_t value, int bytes)
    {
        std::string out;

        for (int i = bytes; --i >= 0;)
            out += (char) ((value >> (8 * i)) & 0xff);

        return out;
    }

    std::string chunk (const char* type, const std::string& body)
    {
        return std::string (type, 4) + bigEndian ((std::uint32_t) body.size(), 4) + body;
    }

    /** A type 1 file of a tempo track and one track of short notes, as many events as allowed. */
    std::string largestAllowedMidiFile()
    {
        const std::string tempo ("\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00", 11);
        const auto notes = (RequestLimits::maximumMidiFileEvents - 3) / 2;
        std::string body ("\x00\x90\x3c\x64\x01\x3c\x00", 7);

        for (size_t n = 1; n < notes; ++n)
        {
            const char key = (char) (36 + n % 48);
            body += std::string ({ 0, key, 100, 1, key, 0 });
        }

        body += std::string ("\x00\xff\x2f\x00", 4);
        return chunk ("MThd", bigEndian (1, 2) + bigEndian (2, 2) + bigEndian (480, 2)) + chunk ("MTrk", tempo) + chunk ("MTrk", body);
    }

    std::string expectReply (zmq::socket_t& requester, const std::string& text, const std::string& expected, double* ms = nullptr)
    {
        const auto reply = requestReply (requester, text, ms);

        if (reply.compare (0, expected.size(), expected) != 0)
        {
            std::fprintf (stderr, "%s: %s\n", text.substr (0, 80).c_str(), reply.c_str());
            std::exit (1);
        }

        return reply;
    }

    const std::string ok = R"({"result": "ok"})";

    /** Echo round trips (microseconds) from a client of their own until `done`. */
    std::vector<double> echoUntil (zmq::context_t& context, const std::atomic<bool>& done)
    {
        auto socket = connectRequester (context, "tcp://127.0.0.1:5562", 60000);
        std::vector<double> times;

        while (! done)
        {
            times.push_back (roundTripMicroseconds (socket, R"({"cmd":"echo","n":1})"));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        return times;
    }

    void printSide (const char* name, const std::vector<double>& micros)
    {
        std::printf ("  %s %6zu round trips: p50 %8.2f ms   p99 %8.2f ms   largest %8.2f ms\n", name, micros.size(),
                     percentile (micros, 0.5) / 1000.0, percentile (micros, 0.99) / 1000.0, percentile (micros, 1.0) / 1000.0);
    }

    /** The echo figures; whether the goal was met. */
    bool measureEchoDuringInsertion (zmq::context_t& context, zmq::socket_t& inserter, int runs)
    {
        const auto file = largestAllowedMidiFile();
        const auto request = "{\"cmd\":\"insertSongClip\",\"track\":0,\"midi\":\""
                             + juce::Base64::toBase64 (file.data(), file.size()).toStdString() + "\"}";
        std::vector<double> during, idle, insertMs;

        for (int run = 0; run < runs; ++run)
        {
            std::atomic<bool> done { false };
            std::vector<double> echoes;
            std::thread echoer ([&] { echoes = echoUntil (context, done); });

            double ms = 0.0;
            expectReply (inserter, request, ok, &ms);
            done = true;
            echoer.join();

            during.insert (during.end(), echoes.begin(), echoes.end());
            insertMs.push_back (ms);
            expectReply (inserter, R"({"cmd":"clearSongClips","track":0})", ok);

            // Round trips for as long again with nothing else going on, just after.
            std::atomic<bool> idleDone { false };
            std::vector<double> idleEchoes;
            std::thread idleEchoer ([&] { idleEchoes = echoUntil (context, idleDone); });
            std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (ms));
            idleDone = true;
            idleEchoer.join();
            idle.insert (idle.end(), idleEchoes.begin(), idleEchoes.end());
        }

        std::printf ("\"echo\" while another client inserts a Standard MIDI File of %zu events (%zu bytes, %zu bytes of request) on song track 0, %d runs\n",
                     RequestLimits::maximumMidiFileEvents - 1, file.size(), request.size(), runs);
        std::printf ("  insertion, request to reply: median %.0f ms, largest %.0f ms\n", median (insertMs), percentile (insertMs, 1.0));
        printSide ("during the insertions:", during);
        printSide ("engine idle:          ", idle);
        std::printf ("  ratio during / idle: p50 %.2f   p99 %.2f\n", percentile (during, 0.5) / percentile (idle, 0.5),
                     percentile (during, 0.99) / percentile (idle, 0.99));
        const auto largest = percentile (during, 1.0) / 1000.0;
        std::printf ("  largest echo during the insertions: %.1f ms (goal: at most 100 ms)\n", largest);
        return largest <= 100.0;
    }

    std::string nestedClipState (size_t depth)
    {
        std::string text = "<MIDICLIP length=\\\"1\\\">";
        text.reserve (depth * 7 + 40);

        for (size_t i = 1; i < depth; ++i)
            text += "<A>";

        for (size_t i = 1; i < depth; ++i)
            text += "</A>";

        return text + "</MIDICLIP>";
    }

    /** The refusal against the same-size request taken in turn; whether the goals were met. */
    bool measureDeepClipStates (zmq::socket_t& requester, int runs)
    {
        bool met = true;
        std::printf ("\"insertSongClip\" of a clip state nested deep (refused as invalidClip) against a request of the same size naming no command, median of %d runs\n", runs * 3);

        for (size_t depth : { (size_t) 30000, (size_t) 1000000 })
        {
            const auto deep = "{\"cmd\":\"insertSongClip\",\"track\":0,\"clip\":\"" + nestedClipState (depth) + "\"}";
            auto unknown = deep;
            unknown.replace (unknown.find ("insertSongClip"), 14, "noSuchCommand!");
            std::vector<double> refusedMs, unknownMs;

            for (int i = 0; i < runs * 3; ++i)
            {
                double ms = 0.0;
                expectReply (requester, unknown, R"({"result": "error", "error":"unknownCmd")", &ms);
                unknownMs.push_back (ms);
                expectReply (requester, deep, R"({"result": "error", "error":"invalidClip"})", &ms);
                refusedMs.push_back (ms);
            }

            const auto refused = median (refusedMs), baseline = median (unknownMs);
            std::printf ("  %8zu deep (%zu bytes): refused in %7.1f ms (goal: at most 100 ms), the same size unknown %7.1f ms, ratio %.2f\n",
                         depth, deep.size(), refused, baseline, refused / baseline);
            met = met && refused <= 100.0;
        }

        return met;
    }
}

int main (int argc, char** argv)
{
    int runs = 5;

    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));

    EngineWithDevice engine (std::getenv ("TEMBREL_BINARY") != nullptr ? std::getenv ("TEMBREL_BINARY") : TEMBREL_BINARY,
                             "large-content-bench");
    zmq::context_t context;
    auto requester = connectRequester (context, "tcp://127.0.0.1:5562", 600000);

    std::printf ("Engine with a JACK dummy device, 48 kHz / 512\n");
    const bool echoMet = measureEchoDuringInsertion (context, requester, runs);
    const bool refusalsMet = measureDeepClipStates (requester, runs);

    engine.quit (requester);
    return echoMet && refusalsMet ? 0 : 2;
}
