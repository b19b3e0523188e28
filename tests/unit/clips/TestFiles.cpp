/*
 * Builds the files that the clip tests read. writeSineWav writes a 16-bit stereo 44.1 kHz sine
 * WAV. BadAudioFiles fills a folder with files that are not usable audio; two of them are cut-down
 * copies of the bytes of a WAV that writeSineWav wrote. The midibytes builders join a header and
 * MTrk chunks into Standard MIDI File bytes and pass the result to encode for the Base64 text each
 * returns.
 */
#include "TestFiles.h"
#include "ClipsFixture.h"

#include "support/MidiFileBytes.h"

namespace clipstests
{

juce::File writeSineWav (const juce::File& file, float amplitude, double seconds)
{
    // Deleted first because a JUCE stream opened on an existing file writes after that file's old
    // contents.
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));

    if (writer == nullptr)
        return {};

    // On success the writer owns the stream, so the unique_ptr lets go of it. On failure the
    // unique_ptr still owns it and frees it as the empty File is returned.
    stream.release();
    // Truncating gives the frame count: 2.0 s gives 88200 frames.
    const int n = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (2, n);

    for (int i = 0; i < n; ++i)
    {
        auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 44100.0);
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }

    // The writer goes out of scope at return, which flushes it before the caller reads the file.
    writer->writeFromAudioSampleBuffer (buffer, 0, n);
    return file;
}

BadAudioFiles::BadAudioFiles (const juce::File& f) : folder (f)
{
    folder.createDirectory();
    // A directory whose name looks like a WAV file.
    folder.getChildFile ("folder.wav").createDirectory();

    zeroBytes = folder.getChildFile ("empty.wav");
    // Deleted first because create leaves an existing file's contents in place, so without this
    // the file might not be zero bytes long.
    zeroBytes.deleteFile();
    zeroBytes.create();

    textAsWav = folder.getChildFile ("text.wav");
    textAsWav.replaceWithText ("This is a text file, not a recording.\n");

    // A WAV whose data chunk promises two seconds and holds a tenth of one.
    auto whole = writeSineWav (folder.getChildFile ("whole.wav"), 0.25f, 2.0);
    juce::MemoryBlock bytes;
    whole.loadFileAsData (bytes);
    truncatedWav = folder.getChildFile ("truncated.wav");
    // Keeps the first 44 bytes plus 44100 / 10 * 4 = 17,640 bytes, that is 4410 frames at 4 bytes
    // per 16-bit stereo frame.
    truncatedWav.replaceWithData (bytes.getData(), 44 + 44100 / 10 * 4);

    headerOnlyWav = folder.getChildFile ("header.wav");
    headerOnlyWav.replaceWithData (bytes.getData(), 44);
}

namespace midibytes
{
    namespace
    {
        using tembrel::test::midiBytes;
        using tembrel::test::midiChunk;

        std::string bytes (std::initializer_list<int> values)     { return midiBytes (values); }
        std::string chunk (const char* type, const std::string& body) { return midiChunk (type, body); }

        // The chunk type defaults to "MThd"; badHeader passes "MThx" through it instead.
        std::string header (int format, int numTracks, int division = 480, const char* type = "MThd")
        {
            return tembrel::test::midiHeader (format, numTracks, division, type);
        }

        const std::string tempoTrack = bytes ({ 0, 0xff, 0x51, 3, 0x07, 0xa1, 0x20, 0, 0xff, 0x2f, 0 });
        const std::string noteTrack = bytes ({ 0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0, 0xff, 0x2f, 0 });

        std::string encode (const std::string& file)    { return base64Of (file.data(), file.size()); }
    }

    std::string goodFile()          { return encode (header (1, 2) + chunk ("MTrk", tempoTrack) + chunk ("MTrk", noteTrack)); }
    std::string badHeader()         { return encode (header (1, 2, 480, "MThx") + chunk ("MTrk", tempoTrack) + chunk ("MTrk", noteTrack)); }
    std::string truncatedEvent()    { return encode (header (1, 2) + chunk ("MTrk", tempoTrack) + chunk ("MTrk", bytes ({ 0, 0x90, 60 }))); }
    std::string missingTrack()      { return encode (header (1, 3) + chunk ("MTrk", tempoTrack) + chunk ("MTrk", noteTrack)); }
    std::string noTracks()          { return encode (header (1, 0)); }
    std::string singleTrack()       { return encode (header (0, 1) + chunk ("MTrk", noteTrack)); }
    std::string zeroDivision()      { return encode (header (1, 2, 0) + chunk ("MTrk", tempoTrack) + chunk ("MTrk", noteTrack)); }

    std::string runningStatusAcrossTracks()
    {
        // The second event here has no status byte of its own and relies on running status within
        // the track. The second track below opens with a data byte right after its delta time.
        const auto firstTrack = bytes ({ 0, 0x90, 60, 100, 0x83, 0x60, 60, 0, 0, 0xff, 0x2f, 0 });
        const auto secondTrack = bytes ({ 0, 62, 100, 0x83, 0x60, 62, 0, 0, 0xff, 0x2f, 0 });
        return encode (header (1, 3) + chunk ("MTrk", tempoTrack) + chunk ("MTrk", firstTrack) + chunk ("MTrk", secondTrack));
    }
}

} // namespace clipstests
