/*
 * Writes four tone-over-noise audio files, places one as a clip on each of the song's audio
 * tracks, and reads the live graph's read-ahead misses. Each file is written under a .partial name
 * and moved to its final name only when complete, so a file found under its final name is whole
 * and is reused.
 */
#include "SongAudioClips.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/TransportControl.h"

namespace tembrel::bench
{

namespace
{
    constexpr double fileRate = 44100.0;

    bool writeOne (const juce::File& file, juce::AudioFormat& format, double seconds, double hz)
    {
        const auto partial = file.getSiblingFile (file.getFileName() + ".partial");
        std::unique_ptr<juce::AudioFormatWriter> writer;

        // The stream is handed to the writer only once the writer exists; if creation fails, the
        // unique_ptr still owns the stream and closes it.
        if (auto stream = partial.createOutputStream())
            if ((writer.reset (format.createWriterFor (stream.get(), fileRate, 2, 16, {}, 0)), writer != nullptr))
                stream.release();

        if (writer == nullptr)
            return false;

        // With a fixed seed, each file's noise is the same on every run.
        juce::Random random (42);
        juce::AudioBuffer<float> piece (2, 65536);
        const auto total = (juce::int64) (seconds * fileRate);
        bool ok = true;

        for (juce::int64 done = 0; ok && done < total; done += piece.getNumSamples())
        {
            // The last piece is shorter: 10 s is 441000 samples, which makes six full pieces of
            // 65536 and a last one of 47784.
            const int n = (int) juce::jmin ((juce::int64) piece.getNumSamples(), total - done);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    piece.setSample (ch, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (ch + 1) * (double) (done + i) / fileRate)
                                              + 0.01f * (random.nextFloat() - 0.5f));

            ok = writer->writeFromAudioSampleBuffer (piece, 0, n);
        }

        // Resetting the writer first flushes and closes the partial file before it is moved.
        writer.reset();
        return ok && partial.moveFileTo (file);
    }
}

juce::Array<juce::File> writeSongAudioFiles (const juce::File& folder, double seconds)
{
    folder.createDirectory();
    juce::FlacAudioFormat flac;
    juce::WavAudioFormat wav;
    juce::Array<juce::File> files;

    for (int i = 0; i < 4; ++i)
    {
        const bool isFlac = i < 2;
        const auto file = folder.getChildFile ("song" + juce::String (i + 1) + "_" + juce::String ((int) seconds) + "s"
                                               + (isFlac ? ".flac" : ".wav"));

        // The names carry the length in whole seconds, so a song of another length gets its own
        // files.
        if (! file.existsAsFile() && ! writeOne (file, isFlac ? (juce::AudioFormat&) flac : (juce::AudioFormat&) wav, seconds, 220.0 * (i + 1)))
            return {};

        files.add (file);
    }

    return files;
}

bool addSongAudioClips (daw::Edit& edit, const juce::Array<juce::File>& files, double seconds)
{
    auto tracks = daw::getAudioTracks (edit);

    // File i goes to track 3 + i; too few tracks or a refused clip returns false, and any clips
    // already inserted stay in place.
    for (int i = 0; i < files.size(); ++i)
        if (tracks.size() <= 3 + i
            || tracks[3 + i]->insertWaveClip (files[i].getFileNameWithoutExtension(), files[i],
                                              { daw::TimeRange::between (0.0, seconds), 0.0 }, false) == nullptr)
            return false;

    return true;
}

int liveStreamUnderruns (daw::Edit& edit)
{
    auto* context = edit.getTransport().getCurrentPlaybackContext();
    return context != nullptr ? context->getNumStreamUnderruns() : 0;
}

} // namespace tembrel::bench
