#include "DawTestHelpers.h"
#include "AudioFileMaker.h"
#include "AudioMeasure.h"
#include "support/AllocationCounter.h"
#include "support/SignalMeasures.h"

namespace daw::test
{

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int blockMilliseconds = 11;   // a block's duration: the pace of a device

    /** What the audio thread did in the blocks played so far. */
    struct AudioThreadCounts
    {
        int allocations = 0, locks = 0;
    };

    /** Processes the block as the audio thread, counting its allocations and locks. */
    void processCounted (RenderGraph& graph, const RenderBlock& block, AudioThreadCounts& counts)
    {
        tembrel::test::ScopedAllocationCounter counter;
        graph.process (block);
        counts.allocations += counter.getNumAllocations();
        counts.locks += counter.getNumLocks();
    }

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

        /** One block at the sample, as the audio thread plays it; counts its allocations and locks. */
        void play (juce::int64 sample)
        {
            out.clear();
            RenderBlock block;
            block.output = &out;
            block.numSamples = blockSize;
            block.editTime = (double) sample / rate;
            processCounted (*graph, block, counts);
        }

        /** Plays blocks from the sample on at a device's pace, each expected to be the file's, with
            no frame missing from memory. */
        void playOnExpectingTheFile (juce::int64 firstSample, int numBlocks)
        {
            const auto underruns = graph->getNumStreamUnderruns();

            for (auto sample = firstSample; sample < firstSample + numBlocks * blockSize; sample += blockSize)
            {
                play (sample);
                EXPECT_TRUE (blockMatchesTheFile (sample)) << "at sample " << sample;
                juce::Thread::sleep (blockMilliseconds);
            }

            EXPECT_EQ (graph->getNumStreamUnderruns(), underruns);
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
        AudioThreadCounts counts;
    };
}

TEST_F (StreamingFixture, StreamedClipPlaysEveryFrameWithoutAllocatingOnTheAudioThread)
{
    graph->startStreaming (engine->getReadAheadThread(), 0.0);
    ASSERT_TRUE (graph->isStreaming());

    int wrongBlocks = 0;

    // About three seconds of audio at a few times real speed: the reading thread keeps up.
    for (juce::int64 sample = 0; sample < 3 * (juce::int64) rate; sample += blockSize)
    {
        play (sample);

        if (! blockMatchesTheFile (sample))
            ++wrongBlocks;

        juce::Thread::sleep (2);
    }

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
    EXPECT_EQ (wrongBlocks, 0);
    EXPECT_EQ (graph->getNumStreamUnderruns(), 0);
}

TEST_F (StreamingFixture, AnUnannouncedJumpIsHeardFromTheNextBlockAndAJumpToTheClipStartAtOnce)
{
    graph->startStreaming (engine->getReadAheadThread(), 0.0);

    play (0);
    EXPECT_TRUE (blockMatchesTheFile (0));

    // Far past what is read ahead, and not announced: the block plays silence (the audio thread
    // does not wait), and the thread reads from the next block on, while that block is due.
    const auto jumpTo = (juce::int64) (7.0 * rate);
    play (jumpTo);
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_GE (graph->getNumStreamUnderruns(), 1);

    juce::Thread::sleep (blockMilliseconds);
    play (jumpTo + blockSize);
    EXPECT_TRUE (blockMatchesTheFile (jumpTo + blockSize));

    // Back to the clip's start: its first frames are kept, so it plays at once, and on.
    juce::Thread::sleep (blockMilliseconds);
    playOnExpectingTheFile (0, 40);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

TEST_F (StreamingFixture, AnAnnouncedJumpIsHeardAtOnce)
{
    graph->startStreaming (engine->getReadAheadThread(), 0.0);
    play (0);

    for (const double seconds : { 7.0, 3.3, 9.2 })
    {
        SCOPED_TRACE (seconds);

        // As the transport does before it moves the play head.
        graph->cueJumpTo (seconds);

        for (int i = 0; i < 1000 && ! graph->isReadyToJumpTo (seconds); ++i)
            juce::Thread::sleep (1);

        ASSERT_TRUE (graph->isReadyToJumpTo (seconds));
        playOnExpectingTheFile ((juce::int64) std::llround (seconds * rate), 30);
    }

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

TEST_F (StreamingFixture, CueingFillsTheBufferBeforeTheAudioThreadAsks)
{
    // Built while playing at 5 s (say after an edit change): the first block is already there.
    graph->startStreaming (engine->getReadAheadThread(), 5.0);
    play ((juce::int64) (5.01 * rate));
    EXPECT_TRUE (blockMatchesTheFile ((juce::int64) (5.01 * rate)));
    EXPECT_EQ (graph->getNumStreamUnderruns(), 0);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

TEST_F (StreamingFixture, JumpingBackToTheLoopStartPlaysAtOnceAndOnWithoutAGap)
{
    const auto loopStart = (juce::int64) rate, loopEnd = (juce::int64) (2.5 * rate);
    graph->startStreaming (engine->getReadAheadThread(), 1.0, 1.0);

    int wrongBlocks = 0;

    // Three laps of a transport loop, the play head wrapping in the middle of a block as it does.
    for (int lap = 0; lap < 3; ++lap)
    {
        for (auto sample = loopStart; sample < loopEnd; sample += blockSize)
        {
            play (sample);

            if (! blockMatchesTheFile (sample))
            {
                if (wrongBlocks < 5)
                    ADD_FAILURE() << "lap " << lap << " sample " << sample << " got " << out.getSample (0, 0) << " expected " << rampValue (sample);
                ++wrongBlocks;
            }

            juce::Thread::sleep (1);
        }
    }

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
    EXPECT_EQ (wrongBlocks, 0);
    EXPECT_EQ (graph->getNumStreamUnderruns(), 0);
}

namespace
{
    /** A graph of one clip state on the first track at 48 kHz, prepared; usePlugins off. */
    std::unique_ptr<RenderGraph> makeGraphAt48k (Edit& edit)
    {
        RenderGraphOptions options;
        options.sampleRate = 48000.0;
        options.blockSize = blockSize;
        options.usePlugins = false;
        auto graph = buildRenderGraph (edit, options);
        graph->prepare();
        return graph;
    }

    /** Plays the graph block by block at a device's pace from the sample on; the left channel. */
    std::vector<float> playBlocks (RenderGraph& graph, juce::int64 firstSample, int numBlocks,
                                   AudioThreadCounts& counts, double sampleRate = 48000.0)
    {
        std::vector<float> played;
        juce::AudioBuffer<float> out (2, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            out.clear();
            RenderBlock block;
            block.output = &out;
            block.numSamples = blockSize;
            block.editTime = (double) (firstSample + b * blockSize) / sampleRate;
            processCounted (graph, block, counts);
            played.insert (played.end(), out.getReadPointer (0), out.getReadPointer (0) + blockSize);
            juce::Thread::sleep (blockMilliseconds);
        }

        return played;
    }
}

TEST_F (StreamingFixture, CompressedFilesAtAnotherRateStreamExactlyAsARenderReadsThem)
{
    juce::FlacAudioFormat flac;
    const auto flacFile = dir.getChildFile ("tone.flac");
    ASSERT_TRUE (writeAudioFile (flac, flacFile, makeCosines (2, 44100.0, 441.0, 6.0), 44100.0, 24));

    for (auto* c : track (0).getClips())
        c->removeFromParentTrack();

    // Offset, loop and speed choose positions between the file's frames.
    auto state = treeFromXml ("<AUDIOCLIP source='" + flacFile.getFullPathName() + "' loopStart='1.0' loopLength='1.5' speed='1.25'/>");
    track (0).insertClipWithState (state, "flac", TrackItem::Type::wave, { TimeRange::between (0.5, 5.5), 0.2 }, false, false);

    const auto offline = makeGraphAt48k (*edit);
    juce::AudioBuffer<float> expected (2, 6 * 48000);
    expected.clear();
    RenderBlock whole;
    whole.output = &expected;
    whole.numSamples = expected.getNumSamples();
    offline->process (whole);

    auto live = makeGraphAt48k (*edit);
    live->startStreaming (engine->getReadAheadThread(), 0.0);
    const auto played = playBlocks (*live, 0, (int) (5.8 * 48000) / blockSize, counts);

    int wrong = 0;

    for (size_t i = 0; i < played.size(); ++i)
        if (played[i] != expected.getSample (0, (int) i))
            ++wrong;

    EXPECT_EQ (wrong, 0);
    EXPECT_GT (expected.getRMSLevel (0, 48000, 48000), 0.3f);
    EXPECT_EQ (live->getNumStreamUnderruns(), 0);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

TEST_F (StreamingFixture, AStretchedClipIsSilentUntilItsProxyIsMadeAndNeverBlocks)
{
    // Long enough that its proxy takes a while: playing starts well before it is there.
    const auto sineFile = dir.getChildFile ("sine.wav");
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudioFile (wav, sineFile, makeCosines (1, 48000.0, 330.0, 30.0), 48000.0, 24));

    for (auto* c : track (0).getClips())
        c->removeFromParentTrack();

    auto state = treeFromXml ("<AUDIOCLIP source='" + sineFile.getFullPathName() + "' transpose='12'/>");
    track (0).insertClipWithState (state, "sine", TrackItem::Type::wave, { TimeRange::between (0.0, 30.0), 0.0 }, false, false);

    auto live = makeGraphAt48k (*edit);
    ASSERT_TRUE (live->isWaitingForProxies());
    live->startStreaming (engine->getReadAheadThread(), 0.0);

    const auto first = playBlocks (*live, 0, 4, counts);
    EXPECT_EQ (tembrel::test::peakLevel (first.data(), (int) first.size()), 0.0f);

    // The blocks go on at the device's pace while it is made; once it is there, it sounds.
    juce::int64 sample = 4 * blockSize;
    std::vector<float> heard;

    for (int i = 0; i < 20000 && (live->isWaitingForProxies() || tembrel::test::peakLevel (heard.data(), (int) heard.size()) == 0.0f); ++i)
    {
        heard = playBlocks (*live, sample, 1, counts);
        sample += blockSize;
    }

    EXPECT_FALSE (live->isWaitingForProxies());
    heard = playBlocks (*live, sample, 20, counts);
    EXPECT_LT (std::abs (tembrel::test::centsBetween (660.0, tembrel::test::estimatePitch (heard.data(), (int) heard.size(), 48000.0))), 5.0);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

} // namespace daw::test
