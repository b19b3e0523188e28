// tembrel-output-recorder: records what the engine plays on a JACK server, for the end-to-end tests
// and benchmarks that measure the engine's output (level, pitch, where notes begin).
//
// The recording runs in JACK's own real-time thread in this small process. A recorder inside the
// Python test process has to take the interpreter's lock in JACK's thread; while the test's own code
// held it, the callback ran late, the server skipped whole cycles of its graph, and the recording
// lost them without a trace, moving everything after them. Cycles the server skips all the same
// (a heavily loaded machine) are kept apart by their frame times, so the reader can put silence of
// their length at their place.
//
// Talks over standard input and output, one line each way:
//   started with the server named by JACK_DEFAULT_SERVER:  "ready RATE"  (or "error TEXT", exit 1)
//   "connect"     -> "connected N": the first two audio outputs of other clients (not the system's)
//                    are connected to its inputs; N is how many (0 while the engine has none)
//   "start PATH"  -> "started": the sum of both inputs is written to PATH (raw 32-bit floats), the
//                    frame time, length and wake-up time of each cycle to PATH.frames
//   "stop"        -> "stopped FRAMES": FRAMES written
//   "quit", or the end of the input: leaves the server and exits 0.
// If the server goes away, every later command is answered with "error server gone".

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    constexpr const char* clientName = "tembrel-e2e-capture";
    constexpr size_t ringBytes = size_t (1) << 25;   // 32 MiB: minutes of audio at 48 kHz
    constexpr jack_nframes_t maxBlockFrames = 16384;

    struct BlockHeader
    {
        jack_nframes_t frameTime;
        jack_nframes_t numFrames;
        jack_time_t wokeAt;   // microseconds of JACK's clock when the cycle was handed to us
    };

    struct Recorder
    {
        jack_client_t* client = nullptr;
        jack_port_t* inputs[2] {};
        jack_ringbuffer_t* ring = nullptr;
        std::atomic<bool> recording { false };
        std::atomic<bool> serverGone { false };
        std::atomic<uint64_t> cycles { 0 };
        std::atomic<uint64_t> overflows { 0 };
        float mix[maxBlockFrames] {};
    };

    int process (jack_nframes_t numFrames, void* arg)
    {
        auto& r = *static_cast<Recorder*> (arg);

        if (r.recording.load (std::memory_order_acquire) && numFrames <= maxBlockFrames)
        {
            const BlockHeader header { jack_last_frame_time (r.client), numFrames, jack_get_time() };
            const size_t bytes = sizeof (header) + numFrames * sizeof (float);

            if (jack_ringbuffer_write_space (r.ring) >= bytes)
            {
                auto* left = static_cast<const float*> (jack_port_get_buffer (r.inputs[0], numFrames));
                auto* right = static_cast<const float*> (jack_port_get_buffer (r.inputs[1], numFrames));

                for (jack_nframes_t i = 0; i < numFrames; ++i)
                    r.mix[i] = left[i] + right[i];

                jack_ringbuffer_write (r.ring, reinterpret_cast<const char*> (&header), sizeof (header));
                jack_ringbuffer_write (r.ring, reinterpret_cast<const char*> (r.mix), numFrames * sizeof (float));
            }
            else
            {
                r.overflows.fetch_add (1);
            }
        }

        r.cycles.fetch_add (1, std::memory_order_release);
        return 0;
    }

    void serverShutdown (void* arg)
    {
        static_cast<Recorder*> (arg)->serverGone.store (true);
    }

    void reply (const std::string& line)
    {
        std::printf ("%s\n", line.c_str());
        std::fflush (stdout);
    }

    /** Writes the recorded cycles to PATH, one after the other, and the frame time, length and
        wake-up time of each to PATH.frames (32-bit, 32-bit and 64-bit unsigned integers). The frame times are read
        in the cycle itself; a recorder that runs late can read the next cycle's, so the reader of
        the files sorts that out (see output_capture.py) rather than this program guessing. */
    class Writer
    {
    public:
        bool open (const std::string& path)
        {
            samplesFile = std::fopen (path.c_str(), "wb");
            framesFile = std::fopen ((path + ".frames").c_str(), "wb");
            numFrames = 0;

            if (samplesFile != nullptr && framesFile != nullptr)
                return true;

            close();
            return false;
        }

        void drain (jack_ringbuffer_t* ring)
        {
            BlockHeader header {};

            while (jack_ringbuffer_read_space (ring) >= sizeof (header))
            {
                jack_ringbuffer_peek (ring, reinterpret_cast<char*> (&header), sizeof (header));
                const size_t bytes = header.numFrames * sizeof (float);

                if (jack_ringbuffer_read_space (ring) < sizeof (header) + bytes)
                    return;   // the rest of this cycle is still being written

                jack_ringbuffer_read_advance (ring, sizeof (header));
                samples.resize (header.numFrames);
                jack_ringbuffer_read (ring, reinterpret_cast<char*> (samples.data()), bytes);

                if (samplesFile == nullptr)
                    continue;

                std::fwrite (&header, sizeof (header), 1, framesFile);
                std::fwrite (samples.data(), sizeof (float), samples.size(), samplesFile);
                numFrames += header.numFrames;
            }
        }

        std::string close()
        {
            for (auto* file : { samplesFile, framesFile })
                if (file != nullptr)
                    std::fclose (file);

            samplesFile = framesFile = nullptr;
            return "stopped " + std::to_string (numFrames);
        }

    private:
        std::FILE* samplesFile = nullptr;
        std::FILE* framesFile = nullptr;
        uint64_t numFrames = 0;
        std::vector<float> samples;
    };

    int connectEngineOutputs (Recorder& r)
    {
        const char** ports = jack_get_ports (r.client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);

        if (ports == nullptr)
            return 0;

        const std::string own = std::string (jack_get_client_name (r.client)) + ":";
        int connected = 0;

        for (auto** port = ports; *port != nullptr && connected < 2; ++port)
        {
            const std::string name (*port);

            if (name.rfind ("system:", 0) == 0 || name.rfind (own, 0) == 0)
                continue;

            const int result = jack_connect (r.client, *port, jack_port_name (r.inputs[connected]));

            if (result == 0 || result == EEXIST)
                ++connected;
        }

        jack_free (ports);
        return connected;
    }

    /** Waits until the process callback has begun two more cycles, so that none is still
        writing a cycle that began before recording stopped. */
    void waitForCycles (Recorder& r)
    {
        const auto target = r.cycles.load() + 2;

        for (int i = 0; i < 2000 && r.cycles.load() < target && ! r.serverGone.load(); ++i)
            usleep (1000);
    }
}

int main()
{
    static Recorder r;
    jack_status_t status {};
    r.client = jack_client_open (clientName, JackNoStartServer, &status);

    if (r.client == nullptr)
    {
        reply ("error no JACK server");
        return 1;
    }

    r.inputs[0] = jack_port_register (r.client, "in_0", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    r.inputs[1] = jack_port_register (r.client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    r.ring = jack_ringbuffer_create (ringBytes);

    if (r.inputs[0] == nullptr || r.inputs[1] == nullptr || r.ring == nullptr)
    {
        reply ("error could not set up the recorder");
        return 1;
    }

    jack_ringbuffer_mlock (r.ring);
    jack_set_process_callback (r.client, process, &r);
    jack_on_shutdown (r.client, serverShutdown, &r);

    if (jack_activate (r.client) != 0)
    {
        reply ("error could not activate");
        return 1;
    }

    reply ("ready " + std::to_string (jack_get_sample_rate (r.client)));

    Writer writer;
    std::string pending;

    for (;;)
    {
        pollfd input { STDIN_FILENO, POLLIN, 0 };
        const int ready = poll (&input, 1, 5);
        writer.drain (r.ring);

        if (ready <= 0)
            continue;

        char chunk[4096];
        const auto got = read (STDIN_FILENO, chunk, sizeof (chunk));

        if (got <= 0)
            break;

        pending.append (chunk, (size_t) got);
        bool quit = false;

        for (auto newline = pending.find ('\n'); newline != std::string::npos; newline = pending.find ('\n'))
        {
            const std::string line = pending.substr (0, newline);
            pending.erase (0, newline + 1);

            if (line == "quit")
            {
                quit = true;
                break;
            }

            if (r.serverGone.load())
                reply ("error server gone");
            else if (line == "connect")
                reply ("connected " + std::to_string (connectEngineOutputs (r)));
            else if (line.rfind ("start ", 0) == 0)
            {
                writer.close();
                writer.drain (r.ring);   // drops cycles left from before, if any

                if (! writer.open (line.substr (6)))
                {
                    reply ("error cannot write " + line.substr (6));
                    continue;
                }

                r.recording.store (true, std::memory_order_release);
                reply ("started");
            }
            else if (line == "stop")
            {
                r.recording.store (false, std::memory_order_release);
                waitForCycles (r);
                writer.drain (r.ring);
                auto result = writer.close();

                if (const auto lost = r.overflows.exchange (0); lost > 0)
                    result = "error " + std::to_string (lost) + " cycles did not fit the buffer";

                reply (result);
            }
            else
                reply ("error unknown command");
        }

        if (quit)
            break;
    }

    r.recording.store (false);
    jack_deactivate (r.client);
    jack_client_close (r.client);
    writer.drain (r.ring);
    writer.close();
    jack_ringbuffer_free (r.ring);
    return 0;
}
