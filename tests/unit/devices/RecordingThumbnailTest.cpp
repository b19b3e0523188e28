/*
 * Tests that the thumbnail manager hands out one shared thumbnail per file while a caller still
 * holds it, and that a file writer's block observer feeds samples into that thumbnail as they are
 * written. The second test writes one silent second and one loud second at 48 kHz. It then checks
 * the thumbnail's length, its punch-in time and the approximate level of each half.
 */
#include "daw/engine/RecordingThumbnailManager.h"
#include "daw/recording/RecordingFileWriter.h"

#include <gtest/gtest.h>

TEST (RecordingThumbnailManager, OneThumbnailPerFileWhileSomethingHoldsIt)
{
    juce::AudioFormatManager formats;
    daw::RecordingThumbnailManager manager (formats);
    const juce::File a ("/tmp/take-a.wav"), b ("/tmp/take-b.wav");

    auto first = manager.getThumbnailFor (a);
    first->startTake (2, 48000.0, 7.0);
    EXPECT_EQ (manager.getThumbnailFor (a), first);
    EXPECT_NE (manager.getThumbnailFor (b), first);

    // Once nobody holds it, the next take of that name starts afresh.
    first = nullptr;
    // Dropping the last outside reference lets the manager forget the old thumbnail, so this one
    // has punch-in 0.0 rather than the 7.0 that the earlier take set.
    auto again = manager.getThumbnailFor (a);
    EXPECT_EQ (again->file, a);
    EXPECT_DOUBLE_EQ (again->punchInTime.load(), 0.0);
}

TEST (RecordingThumbnailManager, TheWriterFeedsTheThumbnailAsBlocksReachTheFile)
{
    juce::AudioFormatManager formats;
    daw::RecordingThumbnailManager manager (formats);
    juce::TemporaryFile temp (".wav");
    juce::TimeSliceThread writerThread ("writer");

    auto thumbnail = manager.getThumbnailFor (temp.getFile());
    thumbnail->startTake (1, 48000.0, 4.0);

    daw::RecordingFileWriter writer (writerThread);
    // The lambda holds its own reference to the thumbnail, so the observer does not depend on the
    // local variable.
    writer.setBlockObserver ([thumbnail] (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        thumbnail->addBlock (buffer, start, numSamples);
    });
    ASSERT_TRUE (writer.open (temp.getFile(), 48000.0, 1, 24).wasOk());

    // One second of silence, then one loud second.
    std::vector<float> block (480);

    // 200 blocks of 480 samples at 48 kHz: the first 100 are 0.0 and the last 100 are 0.75, which
    // is 96000 samples in all and the count finish() must report.
    for (int b = 0; b < 200; ++b)
    {
        std::fill (block.begin(), block.end(), b < 100 ? 0.0f : 0.75f);
        const float* channels[] = { block.data() };
        ASSERT_TRUE (writer.write (channels, 1, (int) block.size()));
    }

    EXPECT_EQ (writer.finish(), 96000);
    EXPECT_NEAR (thumbnail->thumb.getTotalLength(), 2.0, 0.02);
    EXPECT_DOUBLE_EQ (thumbnail->punchInTime.load(), 4.0);

    float low = 0, high = 0;
    // The windows 0.2–0.8 s and 1.2–1.8 s keep clear of the step at 1 s, so each sees only one
    // level.
    thumbnail->thumb.getApproximateMinMax (0.2, 0.8, 0, low, high);
    EXPECT_LT (high, 0.01f);
    thumbnail->thumb.getApproximateMinMax (1.2, 1.8, 0, low, high);
    EXPECT_NEAR (high, 0.75f, 0.01f);
}
