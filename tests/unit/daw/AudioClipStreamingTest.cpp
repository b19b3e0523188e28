#include "DawTestHelpers.h"
#include "AudioFileMaker.h"
#include "AudioMeasure.h"
#include "support/AllocationCounter.h"

namespace daw::test
{

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    struct StreamingFixture : public EditFixture
    {
        StreamingFixture()
        {
            dir.createDirectory();
            juce::WavAudioFormat wav;
            writeAudioFile (wav, file, makeRamp (10 * (int) rate), rate, 32);
            track (0).insertWaveClip ("ramp", file, { TimeRange::between (0.0, 10.0), 0.0 }, false);

            RenderGraphOptions options;
            options.sampleRate = rate;
            options.blockSize = blockSize;
            options.usePlugins = false;
            graph = buildRenderGraph (*edit, options);
            graph->prepare();
            out.setSize (2, blockSize);
        }

        ~StreamingFixture() override
        {
            graph.reset();
            dir.deleteRecursively();
        }

        /** One block at the sample, as the audio thread plays it; counts allocations. */
        void play (juce::int64 sample, tembrel::test::ScopedAllocationCounter&)
        {
            out.clear();
            RenderBlock block;
            block.output = &out;
            block.numSamples = blockSize;
            block.editTime = (double) sample / rate;
            graph->process (block);
        }

        bool blockMatchesTheFile (juce::int64 sample) const
        {
            for (int i = 0; i < blockSize; ++i)
                if (out.getSample (0, i) != rampValue (sample + i) || out.getSample (1, i) != rampValue (sample + i))
                    return false;

            return true;
        }

        juce::File dir { juce::File::createTempFile ("dawStreaming") };
        juce::File file { dir.getChildFile ("ramp.wav") };
        std::unique_ptr<RenderGraph> graph;
        juce::AudioBuffer<float> out;
    };
}

TEST_F (StreamingFixture, StreamedClipPlaysEveryFrameWithoutAllocatingOnTheAudioThread)
{
    graph->startStreaming (engine->getReadAheadThread(), 0.0);
    ASSERT_TRUE (graph->isStreaming());

    int wrongBlocks = 0;
    tembrel::test::ScopedAllocationCounter counter;

    // About three seconds of audio at a few times real speed: the reading thread keeps up.
    for (juce::int64 sample = 0; sample < 3 * (juce::int64) rate; sample += blockSize)
    {
        play (sample, counter);

        if (! blockMatchesTheFile (sample))
            ++wrongBlocks;

        juce::Thread::sleep (2);
    }

    EXPECT_EQ (counter.getNumAllocations(), 0);
    EXPECT_EQ (wrongBlocks, 0);
    EXPECT_EQ (graph->getNumStreamUnderruns(), 0);
}

TEST_F (StreamingFixture, AJumpPlaysSilenceUntilTheThreadHasReadThereThenTheFileAgain)
{
    graph->startStreaming (engine->getReadAheadThread(), 0.0);
    tembrel::test::ScopedAllocationCounter counter;

    play (0, counter);
    EXPECT_TRUE (blockMatchesTheFile (0));

    // Far past what is buffered: nothing to play at once, and the audio thread does not wait.
    const auto jumpTo = (juce::int64) (7.0 * rate);
    play (jumpTo, counter);
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_GE (graph->getNumStreamUnderruns(), 1);

    int blocksUntilSound = -1;

    for (int i = 1; i < 200; ++i)
    {
        juce::Thread::sleep (2);
        const auto sample = jumpTo + i * blockSize;
        play (sample, counter);

        if (blockMatchesTheFile (sample))
        {
            blocksUntilSound = i;
            break;
        }
    }

    EXPECT_EQ (counter.getNumAllocations(), 0);
    EXPECT_GT (blocksUntilSound, 0);
    EXPECT_LE (blocksUntilSound, 50);

    // Back to a place buffered before: the old frames were dropped, so it is read again.
    play (0, counter);
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
}

TEST_F (StreamingFixture, CueingFillsTheBufferBeforeTheAudioThreadAsks)
{
    // Built while playing at 5 s (say after an edit change): the first block is already there.
    graph->startStreaming (engine->getReadAheadThread(), 5.0);
    tembrel::test::ScopedAllocationCounter counter;
    play ((juce::int64) (5.01 * rate), counter);
    EXPECT_TRUE (blockMatchesTheFile ((juce::int64) (5.01 * rate)));
    EXPECT_EQ (graph->getNumStreamUnderruns(), 0);
    EXPECT_EQ (counter.getNumAllocations(), 0);
}

TEST_F (StreamingFixture, JumpingBackToTheLoopStartPlaysAtOnceAndOnWithoutAGap)
{
    const auto loopStart = (juce::int64) rate, loopEnd = (juce::int64) (2.5 * rate);
    graph->startStreaming (engine->getReadAheadThread(), 1.0, 1.0);

    int wrongBlocks = 0;
    tembrel::test::ScopedAllocationCounter counter;

    // Three laps of a transport loop, the play head wrapping in the middle of a block as it does.
    for (int lap = 0; lap < 3; ++lap)
    {
        for (auto sample = loopStart; sample < loopEnd; sample += blockSize)
        {
            play (sample, counter);

            if (! blockMatchesTheFile (sample))
            {
                if (wrongBlocks < 5)
                    ADD_FAILURE() << "lap " << lap << " sample " << sample << " got " << out.getSample (0, 0) << " expected " << rampValue (sample);
                ++wrongBlocks;
            }

            juce::Thread::sleep (1);
        }
    }

    EXPECT_EQ (counter.getNumAllocations(), 0);
    EXPECT_EQ (wrongBlocks, 0);
    EXPECT_EQ (graph->getNumStreamUnderruns(), 0);
}

} // namespace daw::test
