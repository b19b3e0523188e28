// Memory that a clip leaves behind once it is cleared again: the engine's resident memory after
// many rounds of inserting a clip and clearing it, against after the first round, in one engine
// and one run, for
// - a MIDI file of about 27 kB (6300 notes) on the listener ("insertListenerClip", "clearListenerClips"),
// - a MIDI file of 2000 notes on song track 0 ("insertSongClip", "clearSongClips"),
// - an audio file on the listener and on song audio track a0.
// Goal: at most 2 MB more after the last round than after the first.
//
//   clip_memory_bench [--rounds N]
//
// Starts its own Xvfb and `jackd -d dummy`, so the engine runs with its audio device open; needs
// ports 5561 and 5562 free and a JACK registry of its own (for example under `unshare -n -m` with
// a tmpfs on /dev/shm).

#include "ChildProcess.h"
#include "DensePattern.h"
#include "PrivateServers.h"
#include "RequestRoundTrip.h"
#include "ResidentMemory.h"
#include "SongByCommand.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace tembrel::bench;

namespace
{
    constexpr double goalMegabytes = 2.0;

    struct Round
    {
        const char* name;
        std::string insert;
        std::string clear;
    };

    void expectOk (zmq::socket_t& requester, const std::string& text)
    {
        const auto reply = requestReply (requester, text);

        if (reply != R"({"result": "ok"})")
        {
            std::fprintf (stderr, "%s: %s\n", text.substr (0, 80).c_str(), reply.c_str());
            std::exit (1);
        }
    }

    /** Resident memory once whatever the engine releases later (on the message thread, after
        the audio thread has let go of it) has been released. */
    double settledMegabytes (zmq::socket_t& requester, pid_t engine)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        requestReply (requester, R"({"cmd":"setListenerPosition","pos":0})");
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        return residentMegabytes (engine);
    }

    /** The dense pattern (about 256 notes a second) as long as it takes for the given notes. */
    std::string midiFileOfNotes (int notes)
    {
        auto pattern = makeDensePattern (notes / 256.0 + 1.0);
        std::vector<TimedMessage> kept;
        int ons = 0;

        for (auto& m : pattern)
        {
            const bool noteOn = (m.bytes[0] & 0xf0) == 0x90 && m.bytes[2] > 0;

            if (noteOn && ons >= notes)
                continue;

            ons += noteOn ? 1 : 0;
            kept.push_back (m);
        }

        return midiFileBase64 (kept);
    }
}

int main (int argc, char** argv)
{
    int rounds = 300;

    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp (argv[i], "--rounds") == 0)
            rounds = std::max (2, std::atoi (argv[i + 1]));

    EngineWithDevice engine (std::getenv ("TEMBREL_BINARY") != nullptr ? std::getenv ("TEMBREL_BINARY") : TEMBREL_BINARY,
                             "clip-memory-bench");
    const juce::File home (engine.home);
    zmq::context_t context;
    auto requester = connectRequester (context, "tcp://127.0.0.1:5562", 120000);

    const auto listenerMidi = midiFileOfNotes (6300);
    const auto songMidi = midiFileOfNotes (2000);
    const auto audio = jsonQuoted (writeNoiseFile (home.getChildFile ("noise.wav"), 5.0, 48000.0).getFullPathName());

    const Round kinds[] = {
        { "listener MIDI, 6300 notes", R"({"cmd":"insertListenerClip","midi":")" + listenerMidi + "\"}", R"({"cmd":"clearListenerClips"})" },
        { "song track 0 MIDI, 2000 notes", R"({"cmd":"insertSongClip","track":0,"midi":")" + songMidi + "\"}", R"({"cmd":"clearSongClips","track":0})" },
        { "listener audio, 5 s", R"({"cmd":"insertListenerClip","audioFile":)" + audio + "}", R"({"cmd":"clearListenerClips"})" },
        { "song track a0 audio, 5 s", R"({"cmd":"insertSongClip","track":"a0","audioFile":)" + audio + "}", R"({"cmd":"clearSongClips","track":"a0"})" },
    };

    struct Figures { double afterFirst, afterLast; double secondsPerRound; };
    std::vector<Figures> figures;
    const auto idle = settledMegabytes (requester, engine.getPid());

    for (auto& kind : kinds)
    {
        expectOk (requester, kind.insert);
        expectOk (requester, kind.clear);
        const auto afterFirst = settledMegabytes (requester, engine.getPid());
        const auto start = std::chrono::steady_clock::now();

        for (int r = 1; r < rounds; ++r)
        {
            expectOk (requester, kind.insert);
            expectOk (requester, kind.clear);
        }

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        figures.push_back ({ afterFirst, settledMegabytes (requester, engine.getPid()), seconds / (rounds - 1) });
    }

    engine.quit (requester);

    std::printf ("Resident memory of the engine after %d rounds of inserting a clip and clearing it, against after the first round; JACK dummy 48 kHz / 512\n", rounds);
    std::printf ("  (Standard MIDI Files of %zu and %zu bytes; the idle engine before the first round: %.1f MB)\n",
                 listenerMidi.size() * 3 / 4, songMidi.size() * 3 / 4, idle);
    bool met = true;

    for (size_t i = 0; i < figures.size(); ++i)
    {
        const auto growth = figures[i].afterLast - figures[i].afterFirst;
        met = met && growth <= goalMegabytes;
        std::printf ("  %-30s after round 1: %7.1f MB   after round %d: %7.1f MB   growth %+6.1f MB (goal: at most %.0f MB), %.1f ms a round\n",
                     kinds[i].name, figures[i].afterFirst, rounds, figures[i].afterLast, growth, goalMegabytes, figures[i].secondsPerRound * 1000.0);
    }

    return met ? 0 : 2;
}
