/*
 * Tests for the façade's transport, covering song and listener range playback with and without
 * looping, how a plain play keeps the last range's looping, stopping, position setting, and
 * pausing. Every position the transports report sits 4 seconds after the asked-for time: a range
 * start of 2 s starts at 6.0, and a position of 1.5 s becomes 5.5. A status text ending in "*"
 * marks a context whose state differs from the one it is wanted in. Audio is advanced with run,
 * counted in samples, and queued events reach facade->events only through pump.
 */
#include "FacadeFixture.h"

#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/TransportControl.h"

using namespace facadetests;

namespace
{
    struct TransportTest : public FacadeFixture
    {
        void SetUp() override
        {
            openTestDevice();
            // Events raised while the device opens are dropped, so each test's expectations list
            // only what the test itself causes.
            facade->events.clear();
        }

        daw::TransportControl& song()       { return facade->song().getTransport(); }
        daw::TransportControl& listener()   { return facade->listener().getTransport(); }

        // Samples per second, so run (rate * n) advances playback by n seconds.
        static constexpr int rate = 48000;
    };

    Position seconds (double v)     { return { v, TimeUnit::seconds }; }
    Position beats (double v)       { return { v, TimeUnit::beats }; }
}

TEST_F (TransportTest, SongRangeWithoutLoopPlaysOnceAndGoesBack)
{
    song().position = 4.5;
    LogCapture log;
    facade->songPlay (seconds (2.0), seconds (6.0), false);

    EXPECT_TRUE (log.getLines().contains ("songPlay 2.000000 s -> 6.000000 s"));
    ASSERT_TRUE (song().isPlaying());
    EXPECT_FALSE (song().looping.get());
    // The range start of 2.0 s plus the 4-second offset gives 6.0.
    EXPECT_DOUBLE_EQ (song().getTimeWhenStarted(), 6.0);
    EXPECT_EQ (facade->listener().getStatusText(), "active*");   // the listener gave up its graph
    EXPECT_EQ (facade->song().getStatusText(), "inactive*");

    pump();
    EXPECT_EQ (facade->events, std::vector<std::string> { "playbackStarted song" });

    // 4.1 seconds of audio runs past the 4-second range, so the transport stops and goes back to
    // the 4.5 it held before the play.
    run (rate * 4 + 4800);
    pump();
    EXPECT_FALSE (song().isPlaying());
    EXPECT_DOUBLE_EQ (song().position.get(), 4.5);
    EXPECT_EQ (facade->events, (std::vector<std::string> { "playbackStarted song", "playbackStopped song" }));

    // Both contexts are back to what they are wanted to be.
    EXPECT_EQ (facade->song().getStatusText(), "inactive");
    EXPECT_EQ (facade->listener().getStatusText(), "active");
}

TEST_F (TransportTest, SongRangeWithLoopRepeatsTheRangeInTheSongsTempo)
{
    facade->song().tempoSequence.getTempo (0)->setBpm (120.0);
    facade->songPlay (beats (0.0), beats (4.0), true);

    ASSERT_TRUE (song().isPlaying());
    EXPECT_TRUE (song().looping.get());
    // At 120 bpm, beats 0..4 last 0..2 s, and the offset makes the loop 4..6.
    EXPECT_DOUBLE_EQ (song().getLoopRange().start, 4.0);
    EXPECT_DOUBLE_EQ (song().getLoopRange().end, 6.0);

    run (rate * 5);   // two and a half rounds
    EXPECT_TRUE (song().isPlaying());
    // The 5 seconds from 4.0 wrap twice around the 2-second loop and land at 4 + 1 = 5.
    EXPECT_NEAR (facade->getPosition (ContextIds::song), 5.0, 0.011);
}

TEST_F (TransportTest, ListenerRangeUsesTheListenerTempoAndDefaultEnd)
{
    LogCapture log;
    facade->listenerPlay (seconds (0.0), seconds (10000.0), false);

    EXPECT_TRUE (log.getLines().contains ("listenerPlay from 0.000000 s"));
    ASSERT_TRUE (listener().isPlaying());
    EXPECT_DOUBLE_EQ (listener().getTimeWhenStarted(), 4.0);

    run (rate);
    // One second after the start at 4.0 gives 5.0.
    EXPECT_NEAR (facade->getPosition (ContextIds::listener), 5.0, 0.011);
    // Both a context with no playback context and an unknown id give -1.
    EXPECT_DOUBLE_EQ (facade->getPosition (ContextIds::song), -1.0);   // no playback context
    EXPECT_DOUBLE_EQ (facade->getPosition (5), -1.0);
}

TEST_F (TransportTest, PlainListenerPlayWhileTheSongPlaysStopsTheSong)
{
    facade->songPlay();
    pump();
    ASSERT_TRUE (facade->isSongPlaying());

    facade->listenerPlay();
    EXPECT_FALSE (song().isPlaying());
    EXPECT_TRUE (listener().isPlaying());
    EXPECT_EQ (facade->song().getCurrentPlaybackContext(), nullptr);
    EXPECT_TRUE (facade->listener().isWantedActive());

    pump();
    EXPECT_FALSE (facade->isSongPlaying());
    EXPECT_TRUE (facade->isListenerPlaying());
    EXPECT_NE (std::find (facade->events.begin(), facade->events.end(), "playbackStopped song"), facade->events.end());
}

TEST_F (TransportTest, PlainPlayKeepsTheLoopingOfTheLastRange)
{
    facade->listenerPlay (seconds (1.0), seconds (2.0), true);
    facade->stopPlayback (false);
    EXPECT_FALSE (listener().isPlaying());

    facade->listenerPlay();
    EXPECT_TRUE (listener().looping.get());
    run (rate * 2);
    // The loop 1..2 s lies at 5..6 after the offset, so after 2 seconds the position must still be
    // inside it.
    EXPECT_GE (facade->getPosition (ContextIds::listener), 5.0);
    EXPECT_LT (facade->getPosition (ContextIds::listener), 6.0);
}

TEST_F (TransportTest, StopEndsBothAndDoesNothingWhenIdle)
{
    // Stopping while nothing plays must raise no event.
    facade->stopPlayback (true);
    pump();
    EXPECT_TRUE (facade->events.empty());

    facade->listenerPlay();
    pump();
    facade->stopPlayback (false);
    EXPECT_FALSE (listener().isPlaying());
    pump();
    EXPECT_EQ (facade->events, (std::vector<std::string> { "playbackStarted listener", "playbackStopped listener" }));
}

TEST_F (TransportTest, SettingThePositionAddsTheLeadInAndLogs)
{
    LogCapture log;
    facade->setPlaybackPosition (ContextIds::song, seconds (1.5));
    EXPECT_DOUBLE_EQ (song().position.get(), 5.5);
    EXPECT_TRUE (log.getLines().contains ("setPlaybackPosition 1.500000 s = 1.5"));

    facade->setPlaybackPosition (ContextIds::listener, { 2000.0, TimeUnit::milliseconds });
    // 2000 ms is 2 s, plus the offset gives 6.0.
    EXPECT_DOUBLE_EQ (listener().position.get(), 6.0);
    facade->setPlaybackPosition (ContextIds::listener, beats (2.0));   // 60 bpm
    EXPECT_DOUBLE_EQ (listener().position.get(), 6.0);
    facade->setPlaybackPosition (ContextIds::listener, seconds (-1.0));
    // -1 s plus the offset gives 3.0; negative times are not clamped to zero.
    EXPECT_DOUBLE_EQ (listener().position.get(), 3.0);

    // An unknown context id must be ignored without failing.
    facade->setPlaybackPosition (7, seconds (1.0));   // no such context: nothing happens
}

TEST_F (TransportTest, APausedSongKeepsPlayingAndLosesItsGraphAtTheStop)
{
    facade->resumeContext (ContextIds::song);
    facade->songPlay();
    pump();
    facade->pauseContext (ContextIds::song);
    EXPECT_TRUE (song().isPlaying());
    // A pause leaves the transport playing and only marks the context as wanted inactive; the
    // graph goes at the next stop.
    EXPECT_EQ (facade->song().getStatusText(), "inactive*");

    facade->stopPlayback (false);
    pump();
    EXPECT_EQ (facade->song().getStatusText(), "inactive");
    EXPECT_EQ (facade->listener().getStatusText(), "active");
}
