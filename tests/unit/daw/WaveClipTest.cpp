/*
 * Tests audio files and wave clips against real 24-bit WAV files written at 48 kHz. It checks
 * AudioFile validity and metadata, and plays clips through a full edit render with the shared
 * measuring helpers to verify timing, pitch and muting. It also checks a clip's length limits and
 * channel properties, and has a SmartThumbnail load a file while the message loop runs. Each test
 * writes its files into its own temporary folder, which the fixture deletes.
 */
#include "DawTestHelpers.h"
#include "AudioMeasure.h"
#include "daw/model/SmartThumbnail.h"

namespace daw::test
{

namespace
{
    /** A mono sine file at its own sample rate. */
    juce::File writeSineFile (const juce::File& file, double sampleRate, double hz, double seconds)
    {
        // At 48000 Hz, 1.5 s makes 72000 samples. The amplitude is 0.5, so any output can be told
        // from silence.
        juce::AudioBuffer<float> buffer (1, (int) (sampleRate * seconds));

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));

        // A JUCE file output stream appends to an existing file, so the old file is removed first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // The writer takes the released stream, and the file is completed when the writer is
        // destroyed at return.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                              sampleRate, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }

    struct WaveClipFixture : public EditFixture
    {
        ~WaveClipFixture() override   { dir.deleteRecursively(); }

        // A path only; each test creates the directory before it writes into it.
        juce::File dir { juce::File::createTempFile ("dawWave") };
    };
}

TEST_F (WaveClipFixture, AudioFileReportsValidityAndLength)
{
    dir.createDirectory();
    const auto file = writeSineFile (dir.getChildFile ("a.wav"), 48000.0, 1000.0, 1.5);

    AudioFile audio (*engine, file);
    EXPECT_TRUE (audio.isValid());
    EXPECT_NEAR (audio.getLength(), 1.5, 1.0e-9);
    EXPECT_DOUBLE_EQ (audio.getSampleRate(), 48000.0);
    EXPECT_EQ (audio.getNumChannels(), 1);

    const auto notAudio = dir.getChildFile ("b.wav");
    notAudio.replaceWithText ("not audio");
    // Text with a .wav name and a missing file must both be invalid.
    EXPECT_FALSE (AudioFile (*engine, notAudio).isValid());
    EXPECT_FALSE (AudioFile (*engine, dir.getChildFile ("missing.wav")).isValid());
}

TEST_F (WaveClipFixture, WaveClipPlaysFromItsOffsetAtTheGraphRate)
{
    dir.createDirectory();
    const auto file = writeSineFile (dir.getChildFile ("sine.wav"), 48000.0, 1000.0, 2.0);

    // The clip spans 1 s to 2 s of the edit and starts 0.5 s into the file.
    auto clip = track (0).insertWaveClip ("sine", file, { TimeRange::between (1.0, 2.0), 0.5 }, false);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->getSourceFile(), file);
    EXPECT_EQ (clip->state["source"].toString(), file.getFullPathName());

    auto out = renderEdit (*edit, 0.0, 3.0);
    // The clip must start within two samples of 1 s.
    EXPECT_NEAR (firstSoundTime (out), 1.0, 2.0 / testSampleRate);
    // The file's 1000 Hz tone must keep its pitch at the graph's rate, which shows the 48 kHz file
    // is resampled.
    EXPECT_NEAR (frequencyBetween (out, 1.1, 1.9), 1000.0, 1.0);
    // Silence just after the clip's end shows it stops at 2 s.
    EXPECT_LT (rmsBetween (out, 2.01, 3.0), 1.0e-6);

    clip->setMuted (true);
    EXPECT_LT (rmsBetween (renderEdit (*edit, 0.0, 3.0), 0.0, 3.0), 1.0e-6);
}

TEST_F (WaveClipFixture, ClipReportsItsSourceLengthsAndChannels)
{
    dir.createDirectory();
    const auto file = writeSineFile (dir.getChildFile ("len.wav"), 48000.0, 1000.0, 3.0);
    auto clip = track (0).insertWaveClip ("len", file, { TimeRange::between (0.0, 1.0), 0.5 }, false);

    EXPECT_NEAR (clip->getSourceLength(), 3.0, 1.0e-9);
    // The maximum length is the 3 s source minus the 0.5 s offset, giving 2.5 s.
    EXPECT_NEAR (clip->getMaximumLength(), 2.5, 1.0e-9);
    EXPECT_TRUE (clip->isLeftChannelActive() && clip->isRightChannelActive());

    // Setting "channels" to "l" leaves only the left channel active.
    clip->state.setProperty ("channels", "l", nullptr);
    EXPECT_FALSE (clip->isRightChannelActive());
    EXPECT_TRUE (clip->getLoopInfoState().hasType ("LOOPINFO"));
}

TEST_F (WaveClipFixture, ThumbnailReadsTheFileAndRepaints)
{
    dir.createDirectory();
    const auto file = writeSineFile (dir.getChildFile ("thumb.wav"), 48000.0, 1000.0, 1.5);

    juce::Component component;
    SmartThumbnail thumbnail (*engine, AudioFile (*engine, file), component, edit.get());

    // Loads in the background and is waited for through the message loop, at most 200 runs of 10
    // ms, about 2 s.
    for (int i = 0; i < 200 && ! thumbnail.isFullyLoaded(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_TRUE (thumbnail.isFullyLoaded());
    EXPECT_NEAR (thumbnail.getTotalLength(), 1.5, 0.01);
    EXPECT_EQ (thumbnail.getNumChannels(), 1);
}

} // namespace daw::test
