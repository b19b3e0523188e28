/*
 * Splits a loop recording into one WAV file per pass. splitIntoLoopTakes reads the recorded WAV
 * and names each take with getLoopTakeFile. writeTake then copies that pass's frames in chunks of
 * 65536 into a new WAV file with the same rate, channels and bit depth. If any take fails, every
 * take written so far is deleted and the recording is kept. Only when every take succeeds is the
 * recording deleted.
 */
#include "daw/recording/LoopTakes.h"

#include "daw/StopOnFailureOutputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace daw
{

juce::File getLoopTakeFile (const juce::File& recorded, int pass)
{
    // "vox.wav" with pass 2 gives "vox_take_2.wav" in the same folder.
    return recorded.getSiblingFile (recorded.getFileNameWithoutExtension() + "_take_" + juce::String (pass)
                                    + recorded.getFileExtension());
}

namespace
{
    bool writeTake (juce::AudioFormatReader& reader, const juce::File& take, juce::int64 start, juce::int64 length)
    {
        // Any older file of that name is removed so the new take does not mix with it.
        take.deleteFile();

        // The header only reaches the disk when the writer closes, so a failure there is only
        // seen through the stream.
        std::atomic<bool> failed { false };
        // failed is shared with the stream, which sets it when a write to the disk fails.
        auto stream = std::make_unique<StopOnFailureOutputStream> (take, failed);

        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), reader.sampleRate,
                                                                              reader.numChannels, (int) reader.bitsPerSample,
                                                                              {}, 0));
        if (writer == nullptr)
            return false;

        // Once createWriterFor succeeds, the writer owns the stream, so it is released here.
        // Before that point, the unique_ptr still deletes the stream when the writer cannot be
        // made.
        stream.release();
        constexpr int chunk = 65536;
        juce::AudioBuffer<float> buffer ((int) reader.numChannels, chunk);

        for (juce::int64 done = 0; done < length;)
        {
            const int n = (int) juce::jmin ((juce::int64) chunk, length - done);

            // Reads from the pass's own position in the recording, start + done, into the front of
            // the reused buffer.
            if (! reader.read (&buffer, 0, n, start + done, true, true)
                 || ! writer->writeFromAudioSampleBuffer (buffer, 0, n))
                return false;

            done += n;
        }

        // Closing the writer writes the header, so failed can only be checked after this.
        writer.reset();
        return ! failed.load();
    }
}

juce::Array<juce::File> splitIntoLoopTakes (const juce::File& recorded, juce::int64 passLength)
{
    juce::Array<juce::File> takes;

    if (passLength <= 0)
        return {};

    {
        // Kept in its own scope so the reader, which holds the recording open, is closed before
        // the recording is deleted below.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (recorded.createInputStream().release(), true));

        if (reader == nullptr || reader->lengthInSamples <= 0)
            return {};

        // A recording of 250000 frames with passLength 100000 gives takes of 100000, 100000 and
        // 50000 frames.
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += passLength)
        {
            auto take = getLoopTakeFile (recorded, takes.size() + 1);
            // Added before writing, so that a take that fails partway through is deleted with the
            // others.
            takes.add (take);

            if (! writeTake (*reader, take, start, juce::jmin (passLength, reader->lengthInSamples - start)))
            {
                juce::Logger::writeToLog ("Loop recording kept in one file: could not write " + take.getFullPathName());

                for (auto& t : takes)
                    t.deleteFile();

                return {};
            }
        }
    }

    recorded.deleteFile();
    return takes;
}

} // namespace daw
