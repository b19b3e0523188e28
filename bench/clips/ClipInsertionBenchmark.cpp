// Measures, side by side in one run:
// - the whole "insertSongClip" request with a Base64 Standard MIDI File of 20,000 notes, from the
//   request text to the MIDI clip in the song edit (parsing, Base64, the file check, reading,
//   the tempo conversion, the clip and its notes), on an engine built in this process;
// - JUCE's MidiFile::readFrom of the same file's bytes alone.
// Each run clears the track first (not timed). Prints the medians and their ratio.

#include "SideBySide.h"

#include "engine/Tembrel.h"
#include "server/CommandDispatcher.h"
#include "server/commands/ClipRequests.h"
#include "server/request/Base64.h"
#include "server/request/StandardMidiFile.h"
#include "server/request/RequestFrame.h"

#include "daw/model/MidiClip.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace tembrel::bench;

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    /** A type 1 file: a tempo map with a change every 16 beats, then 20,000 notes in sixteenths on
        varied keys, overlapping in pairs, as a dense piano part would. */
    juce::MemoryBlock makeDenseFile (int numNotes)
    {
        constexpr int ticks = 480;
        juce::MidiMessageSequence tempo, notes;

        for (int beat = 0; beat < numNotes / 4 + 16; beat += 16)
            tempo.addEvent (juce::MidiMessage::tempoMetaEvent (beat % 32 == 0 ? 500000 : 600000), beat * ticks);

        juce::Random random (1);

        for (int i = 0; i < numNotes; ++i)
        {
            const double start = i * ticks / 4.0;
            const int key = 36 + random.nextInt (60);
            notes.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (40 + random.nextInt (80))), start);
            notes.addEvent (juce::MidiMessage::noteOff (1, key), start + ticks / 2.0);
        }

        notes.updateMatchedPairs();

        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticks);
        file.addTrack (tempo);
        file.addTrack (notes);

        juce::MemoryOutputStream out;
        file.writeTo (out);
        return out.getMemoryBlock();
    }

    struct QuietLogger : public juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };
}

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 7;
    constexpr int numNotes = 20000;

    juce::ScopedJuceInitialiser_GUI juce;
    QuietLogger quiet;
    juce::Logger::setCurrentLogger (&quiet);

    int exitCode = 0;

    {
        Tembrel engine (nullptr);

        const auto bytes = makeDenseFile (numNotes);
        const auto request = R"({"cmd":"insertSongClip","track":0,"midi":")"
                               + juce::Base64::toBase64 (bytes.getData(), bytes.getSize()).toStdString() + "\"}";
        const std::string clear = R"({"cmd":"clearSongClips","track":0})";

        auto send = [&engine] (const std::string& text)
        {
            return handleRequestText (text, [&engine] (const RequestValue& r, const RequestValue& cmd)
                                            { return dispatchCommand (engine, r, cmd); });
        };

        int notesRead = 0, notesInserted = 0;

        auto readAlone = [&]
        {
            const auto start = Clock::now();
            juce::MemoryInputStream in (bytes, false);
            juce::MidiFile file;
            file.readFrom (in, true);
            const auto ms = millisecondsSince (start);
            notesRead = 0;

            for (auto* event : *file.getTrack (1))
                notesRead += event->message.isNoteOn() ? 1 : 0;
            return ms;
        };

        auto insert = [&]
        {
            send (clear);
            const auto start = Clock::now();
            const auto reply = send (request);
            const auto ms = millisecondsSince (start);

            if (reply != R"({"result": "ok"})")
                std::fprintf (stderr, "insertSongClip answered %s\n", reply.c_str());

            if (auto* clip = dynamic_cast<daw::MidiClip*> (engine.getTrackById (0)->getClips()[0]))
                notesInserted = clip->getSequence().getNumNotes();

            return ms;
        };

        const auto [baseline, measured] = mediansTakenInTurn (runs, readAlone, insert);
        const auto ratio = measured / baseline;

        // The part of the request before the edit: Base64, the file check, reading and the
        // conversion of the taken track to seconds.
        RequestDocument document;
        document.parse (request);
        auto readRequestFile = [&]
        {
            const auto start = Clock::now();
            juce::MidiFile file;
            juce::MidiMessageSequence sequence;
            std::string reason;
            readStandardMidiFile (base64Decode (document.getRoot()["midi"].toStdString()), file, reason);
            readSongMidiSequence (document.getRoot(), file, sequence);
            return millisecondsSince (start);
        };

        const auto [readAgain, fileSide] = mediansTakenInTurn (runs, readAlone, readRequestFile);

        std::printf ("Standard MIDI File of %d notes (%d bytes, %zu bytes of request), median of %d runs\n",
                     numNotes, (int) bytes.getSize(), request.size(), runs);
        std::printf ("  MidiFile::readFrom alone:  %8.2f ms (%d notes read)\n", baseline, notesRead);
        std::printf ("  insertSongClip request:    %8.2f ms (%d notes in the clip)\n", measured, notesInserted);
        std::printf ("  ratio: %.2f (goal: at most 3)\n", ratio);
        std::printf ("  of which the file side (Base64, check, read, seconds): %.2f ms against %.2f ms, ratio %.2f;\n"
                     "  the rest is the clip: one note tree per note in the edit\n", fileSide, readAgain, fileSide / readAgain);

        if (notesInserted != numNotes)
            exitCode = 1;
    }

    juce::Logger::setCurrentLogger (nullptr);
    return exitCode;
}
