// Measures, side by side in one run, for a minute of stereo sound as 16-bit WAV, FLAC, Ogg Vorbis
// and MP3 (made here; the MP3 by Debian's lame):
// - decoding the whole file with JUCE's reader of its format (the baseline);
// - decoding it with the engine's reader (createAudioFileReader: libsndfile), the check's verdict
//   already kept;
// - the first read of the file in the checker's child process (AudioFileCheck), which decodes
//   compressed files whole.
// Prints the medians and the ratios to the baseline.

#include "SideBySide.h"

#include "daw/audiofiles/AudioFileCheck.h"
#include "daw/audiofiles/AudioFileReaders.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace tembrel::bench;

namespace
{
    using Clock = std::chrono::steady_clock;

    // Elapsed time as fractional milliseconds.
    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    // Stereo test signal: a 220 Hz tone on the left and 330 Hz on the right, swelling by 0.5 +
    // 0.5·sin(3t), with noise of ±0.025. The seed of 1 makes every run write the same samples.
    // Sixty seconds at 44100 Hz is 2,646,000 samples a channel.
    juce::AudioBuffer<float> makeMusic (double sampleRate, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, (int) (sampleRate * seconds));
        juce::Random random (1);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const double t = i / sampleRate;
                buffer.setSample (ch, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * ch) * t)
                                                  * (0.5 + 0.5 * std::sin (t * 3.0))
                                                  + 0.05 * (random.nextFloat() - 0.5f)));
            }

        return buffer;
    }

    bool write (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio, int quality)
    {
        // JUCE's FileOutputStream writes at the end of an existing file, so any old file is
        // removed first.
        file.deleteFile();
        // Every format is written at 44100 Hz, 2 channels and 16 bits; quality is an index into
        // the format's quality options.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(),
                                                                                  44100.0, 2, 16, {}, quality));
        // The writer finishes the file when the unique_ptr destroys it on return.
        return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    double decodeAll (juce::AudioFormatReader& reader)
    {
        // In 65536-sample blocks, the minute's 2,646,000 samples take 41 reads, the last one
        // running past the end.
        juce::AudioBuffer<float> block ((int) reader.numChannels, 65536);
        double sum = 0.0;

        for (juce::int64 start = 0; start < reader.lengthInSamples; start += block.getNumSamples())
        {
            reader.read (&block, 0, block.getNumSamples(), start, true, true);
            sum += block.getSample (0, 0);
        }

        return sum;
    }
}

int main (int argc, char* argv[])
{
    // The run count comes from the first argument and is at least 1. A non-numeric argument gives
    // atoi's 0, hence 1 run; no argument gives 5.
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;

    // A fresh folder in the temp directory that does not exist yet, removed at the end.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("reading_bench", "");
    folder.createDirectory();
    const auto music = makeMusic (44100.0, 60.0);

    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::Array<juce::File> files { folder.getChildFile ("music.wav"), folder.getChildFile ("music.flac"),
                                    folder.getChildFile ("music.ogg") };

    // Stops at the first file that fails to write; Ogg Vorbis gets quality index 5, the others 0.
    if (! write (wav, files[0], music, 0) || ! write (flac, files[1], music, 0) || ! write (ogg, files[2], music, 5))
    {
        std::fprintf (stderr, "could not write the files\n");
        return 1;
    }

    const auto mp3 = folder.getChildFile ("music.mp3");
    juce::ChildProcess lame;

    // The MP3 is encoded from the WAV at 192 kbps, waiting up to two minutes. Without lame only
    // the other three files are measured.
    if (lame.start (juce::StringArray { "lame", "--quiet", "-b", "192", files[0].getFullPathName(), mp3.getFullPathName() })
         && lame.waitForProcessToFinish (120000) && mp3.existsAsFile())
        files.add (mp3);
    else
        std::fprintf (stderr, "lame is missing: no MP3 (script/setup installs it)\n");

    juce::AudioFormatManager juceFormats;
    // JUCE's own readers, the baseline.
    juceFormats.registerBasicFormats();

    std::printf ("%-12s %14s %14s %8s %16s %8s\n", "file", "JUCE ms", "engine ms", "ratio", "first read ms", "ratio");

    for (auto& file : files)
    {
        const auto [juceMs, engineMs] = mediansTakenInTurn (runs,
            [&] {
                const auto start = Clock::now();
                // Opening the reader falls inside the timed span, for both readers alike.
                std::unique_ptr<juce::AudioFormatReader> reader (juceFormats.createReaderFor (file));
                decodeAll (*reader);
                return millisecondsSince (start);
            },
            [&] {
                const auto start = Clock::now();
                auto reader = daw::createAudioFileReader (file);
                decodeAll (*reader);
                return millisecondsSince (start);
            });

        const auto [unused, checkMs] = mediansTakenInTurn (runs,
            [&] { return 0.0; },
            [&] {
                // Verdicts are forgotten before each run so every timed check is a first read.
                daw::AudioFileCheck::forgetVerdicts();
                const auto start = Clock::now();
                const auto verdict = daw::AudioFileCheck::check (file);
                const auto took = millisecondsSince (start);
                // A failed check reports -1 in place of a time.
                return verdict.ok ? took : -1.0;
            });
        juce::ignoreUnused (unused);

        // Both ratio columns divide by the JUCE median.
        std::printf ("%-12s %14.1f %14.1f %8.2f %16.1f %8.2f\n", file.getFileName().toRawUTF8(), juceMs, engineMs,
                     engineMs / juceMs, checkMs, checkMs / juceMs);
    }

    folder.deleteRecursively();
    return 0;
}
