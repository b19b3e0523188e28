/*
 * Tests the transport play head. play takes a start, an end, a loop flag and loop bounds. Each
 * advance call reports the block as one or more Segments: edit position, sample count, offset into
 * the buffer and unlooped position. The local helper gathers those segments so the tests can check
 * how a block splits at a range end or a loop wrap.
 */
#include "daw/playback/PlayHead.h"

#include <gtest/gtest.h>

#include <vector>

using daw::PlayHead;

namespace
{
    // Collects the segments reported for one block in the order advance delivers them. An empty
    // result means nothing was played.
    std::vector<PlayHead::Segment> advance (PlayHead& head, int numSamples)
    {
        std::vector<PlayHead::Segment> segments;
        segments.reserve (4);
        head.advance (numSamples, [&] (const PlayHead::Segment& s) { segments.push_back (s); });
        return segments;
    }
}

TEST (PlayHead, StandsStillUntilPlayed)
{
    PlayHead head;
    head.setPosition (1000);
    EXPECT_TRUE (advance (head, 100).empty());
    EXPECT_EQ (head.getPosition(), 1000);
    EXPECT_FALSE (head.isPlaying());
}

TEST (PlayHead, PlaysForwardAndStopsAtTheEndOfItsRange)
{
    PlayHead head;
    // Plays from 1000 to 1250 without looping, so only 250 samples can ever be reported.
    head.play (1000, 1250, false, 0, 0);
    EXPECT_TRUE (head.isPlaying());

    auto s = advance (head, 100);
    ASSERT_EQ (s.size(), 1u);
    EXPECT_EQ (s[0].editSample, 1000);
    EXPECT_EQ (s[0].numSamples, 100);
    EXPECT_EQ (head.getPosition(), 1100);

    advance (head, 100);
    // The third block starts at 1200 and only 50 samples remain before 1250, so the segment is cut
    // short. The head then stops there.
    s = advance (head, 100);
    ASSERT_EQ (s.size(), 1u);
    EXPECT_EQ (s[0].editSample, 1200);
    EXPECT_EQ (s[0].numSamples, 50);
    EXPECT_EQ (head.getPosition(), 1250);

    EXPECT_TRUE (advance (head, 100).empty());
    EXPECT_FALSE (head.isPlaying());
    EXPECT_EQ (head.getPosition(), 1250);
}

TEST (PlayHead, LoopsInsideABlockAndCountsUnloopedTime)
{
    PlayHead head;
    // The end of 1 << 30 is far enough away that only the loop from 1000 to 1300 shapes the
    // output.
    head.play (900, 1 << 30, true, 1000, 1300);

    auto s = advance (head, 256);   // a start outside the loop begins at the loop start
    ASSERT_EQ (s.size(), 1u);
    EXPECT_EQ (s[0].editSample, 1000);

    s = advance (head, 256);
    // The second block starts at 1256. It plays the 44 samples up to 1300, then wraps to 1000 for
    // the remaining 212 at buffer offset 44. Its unlooped position is 900 + 256 + 44 = 1200.
    ASSERT_EQ (s.size(), 2u);
    EXPECT_EQ (s[0].editSample, 1256);
    EXPECT_EQ (s[0].numSamples, 44);
    EXPECT_EQ (s[1].bufferOffset, 44);
    EXPECT_EQ (s[1].editSample, 1000);
    EXPECT_EQ (s[1].numSamples, 212);
    EXPECT_EQ (s[1].unloopedSample, 900 + 256 + 44);
    EXPECT_EQ (head.getPosition(), 1212);
    EXPECT_EQ (head.getUnloopedPosition(), 900 + 512);
}

TEST (PlayHead, StopAndJumpTakeEffectAtTheNextBlock)
{
    PlayHead head;
    head.play (0, 1 << 30, false, 0, 0);
    advance (head, 64);

    // A jump made while playing moves the start of the next block, not the current one.
    head.setPosition (48000);
    auto s = advance (head, 64);
    ASSERT_EQ (s.size(), 1u);
    EXPECT_EQ (s[0].editSample, 48000);

    head.stop();
    EXPECT_FALSE (head.isPlaying());
    EXPECT_TRUE (advance (head, 64).empty());
    // The block after the jump ran from 48000 for 64 samples. stop keeps that position and reports
    // no more segments.
    EXPECT_EQ (head.getPosition(), 48064);
}
