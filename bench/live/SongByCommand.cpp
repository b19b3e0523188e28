/*
 * Fills a running engine's song over a ZeroMQ request socket. Each routed track gets its channel
 * of the pattern as a base64 Standard MIDI File, and each audio track gets a noise WAV. Each
 * request waits for its reply before the next is sent, and a missing reply or one other than ok
 * ends the process.
 */
#include "SongByCommand.h"
#include "SongPatternClips.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tembrel::bench
{

namespace
{
    constexpr int ticksPerQuarterNote = 960;
    // The tempo event sets 500000 microseconds per quarter note, so a second is two quarters or
    // 1920 ticks; a message at 1.5 s lands at tick 2880.
    constexpr double ticksPerSecond = ticksPerQuarterNote * 2.0;    // 120 bpm

    void insertOrExit (zmq::socket_t& requester, const std::string& track, const std::string& clipFields)
    {
        // The reply must match this exact text, spacing included.
        const auto reply = requestReply (requester, "{\"cmd\":\"insertSongClip\",\"track\":" + track + ",\"pos\":0," + clipFields + "}");

        if (reply != R"({"result": "ok"})")
        {
            std::fprintf (stderr, "insertSongClip on track %s: %s\n", track.c_str(), reply.c_str());
            std::exit (1);
        }
    }
}

juce::File writeNoiseFile (const juce::File& file, double seconds, double sampleRate)
{
    // The whole file is built in memory first: 20 s at 44100 Hz is 882000 samples per channel.
    juce::AudioBuffer<float> buffer (2, (int) (seconds * sampleRate));
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f));

    juce::WavAudioFormat wav;
    // The writer is destroyed on return, which finishes the file before its path is handed back.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

std::string jsonQuoted (const juce::String& s)
{
    return juce::JSON::toString (s).toStdString();
}

std::string requestReply (zmq::socket_t& socket, const std::string& text, double* ms)
{
    socket.send (zmq::buffer (text), zmq::send_flags::none);
    // The clock starts after send returns, so ms covers only the wait for the reply.
    const auto start = std::chrono::steady_clock::now();
    zmq::message_t reply;

    if (! socket.recv (reply, zmq::recv_flags::none))
    {
        std::fprintf (stderr, "No reply to %s\n", text.substr (0, 80).c_str());
        std::exit (1);
    }

    if (ms != nullptr)
        *ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

    return reply.to_string();
}

std::string midiFileBase64 (const std::vector<TimedMessage>& messages)
{
    juce::MidiMessageSequence tempo, notes;
    // The first track carries only the tempo and the second carries the notes, written as a format
    // 1 file.
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000));

    for (auto& m : messages)
        notes.addEvent (juce::MidiMessage (m.bytes.data(), m.size, m.time * ticksPerSecond));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (tempo);
    file.addTrack (notes);

    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return juce::Base64::toBase64 (out.getData(), out.getDataSize()).toStdString();
}

void fillSongByCommand (zmq::socket_t& requester, const std::vector<TimedMessage>& pattern, double seconds, const juce::File& folder)
{
    // The routed tracks in the engine's order: the three backing tracks, then the 26 MIDI tracks.
    const auto routes = makeRoutes();

    for (int i = 0; i < numRoutedTracks; ++i)
        insertOrExit (requester, i < 3 ? "\"b" + std::to_string (i) + "\"" : std::to_string (i - 3),
                      "\"unit\":\"beats\",\"midi\":\"" + midiFileBase64 (onChannels (pattern, { routes[(size_t) i].channel })) + "\"");

    for (int a = 0; a < 4; ++a)
    {
        const auto file = writeNoiseFile (folder.getChildFile ("audio" + juce::String (a) + ".wav"), seconds, 44100.0);
        insertOrExit (requester, "\"a" + std::to_string (a) + "\"", "\"audioFile\":" + jsonQuoted (file.getFullPathName()));
    }
}

} // namespace tembrel::bench
