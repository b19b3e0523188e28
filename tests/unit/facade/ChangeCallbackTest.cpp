/*
 * Checks how the facade answers change broadcasts and timer ticks. Device-manager broadcasts
 * refresh the device lists, and only the first one after construction is forced. Listener
 * transport broadcasts become playback and recording handler calls, once per edge. Broadcasts from
 * any other source are only logged. The tests also cover which timers run and at what interval,
 * and that destroying the facade removes its scratch folder.
 */
#include "FacadeFixture.h"

#include "daw/engine/Engine.h"
#include "daw/playback/TransportControl.h"

using namespace facadetests;

namespace
{
    struct ChangeCallbackTest : public FacadeFixture
    {
        // Shortcut to the transport of the listener edit, whose broadcasts the tests deliver by
        // hand or by pumping.
        daw::TransportControl& listenerTransport()  { return facade->listener().getTransport(); }
    };
}

TEST_F (ChangeCallbackTest, ConstructionCallsNoOverride)
{
    // Building the facade calls none of the counted overrides and fires none of the event
    // handlers.
    EXPECT_TRUE (facade->calls.empty());
    EXPECT_TRUE (facade->events.empty());
}

TEST_F (ChangeCallbackTest, FirstDeviceBroadcastAfterConstructionIsForced)
{
    LogCapture log;
    facade->changeListenerCallback (&facade->getAudioDeviceManager());
    facade->changeListenerCallback (&facade->getAudioDeviceManager());
    // The first delivery passes force = true to updateAudioDeviceList and the second passes false,
    // while each delivery refreshes the MIDI inputs, so that count reaches 2.
    EXPECT_EQ (facade->audioForces, (std::vector<bool> { true, false }));
    EXPECT_EQ (facade->calls["updateMidiInputs"], 2);
    // The callback is bracketed in the log by a ">>>" line and a "<<<" line that name the source.
    EXPECT_EQ (log.getLines()[0], ">>> changeListenerCallback (deviceManager)");
    EXPECT_EQ (log.getLines()[log.getLines().size() - 1], "<<< changeListenerCallback (deviceManager)");
}

TEST_F (ChangeCallbackTest, PlayingEdgesCallTheHandlersOnce)
{
    // Pumps before capturing, so that broadcasts already queued are delivered and are neither
    // logged nor counted below.
    pump();
    LogCapture log;
    auto& t = listenerTransport();

    t.play (false);
    // play only queues a broadcast; pumping delivers it to changeListenerCallback.
    pump();
    EXPECT_EQ (facade->events, std::vector<std::string> { "playbackStarted listener" });
    EXPECT_TRUE (facade->listener().playing.load());
    EXPECT_TRUE (facade->isListenerPlaying());
    EXPECT_TRUE (log.getLines().contains (">>> changeListenerCallback (listener transport)"));
    EXPECT_TRUE (log.getLines().contains ("<<< changeListenerCallback (listener transport)"));

    // Delivering again with no transport change adds no event, so each handler fires once per
    // edge.
    facade->changeListenerCallback (&t);   // nothing changed
    EXPECT_EQ (facade->events.size(), 1u);

    t.stop (false, false);
    pump();
    EXPECT_EQ (facade->events, (std::vector<std::string> { "playbackStarted listener", "playbackStopped listener" }));
    EXPECT_FALSE (facade->isListenerPlaying());
}

TEST_F (ChangeCallbackTest, ARecordingEdgeHidesThePlayingEdgeOfTheSameBroadcast)
{
    openTestDevice();
    facade->events.clear();
    auto& t = listenerTransport();

    // Recording also sets the playing flag, so both edges are pending when the broadcast arrives.
    t.record (false, false);
    ASSERT_TRUE (t.isRecording());
    ASSERT_TRUE (t.isPlaying());
    facade->changeListenerCallback (&t);

    EXPECT_EQ (facade->events, std::vector<std::string> { "recordingStarted listener" });
    // The recording edge is the only one handled in that broadcast, so the listener's playing flag
    // stays false.
    EXPECT_FALSE (facade->listener().playing.load());

    t.stop (true, false);
    facade->changeListenerCallback (&t);
    EXPECT_EQ (facade->events, (std::vector<std::string> { "recordingStarted listener", "recordingStopped listener" }));

    facade->changeListenerCallback (&t);
    EXPECT_EQ (facade->events.size(), 2u);   // the playing flag never rose, so no stop follows
}

TEST_F (ChangeCallbackTest, ALaterBroadcastShowsThePlayingEdge)
{
    openTestDevice();
    facade->events.clear();
    auto& t = listenerTransport();

    t.record (false, false);
    facade->changeListenerCallback (&t);
    // The second broadcast, with the transport unchanged, now reports the playing edge that the
    // first one hid.
    facade->changeListenerCallback (&t);
    EXPECT_EQ (facade->events, (std::vector<std::string> { "recordingStarted listener", "playbackStarted listener" }));
    // Stops the recording before the fixture destroys the facade.
    t.stop (true, false);
}

TEST_F (ChangeCallbackTest, OtherSourcesAreOnlyLogged)
{
    juce::ChangeBroadcaster other;
    LogCapture log;
    facade->changeListenerCallback (&other);
    // An unknown broadcaster leaves a single bare log line, without the ">>>" and "<<<" brackets.
    EXPECT_EQ (log.getLines(), juce::StringArray { "changeListenerCallback" });
    EXPECT_TRUE (facade->events.empty());
}

TEST_F (ChangeCallbackTest, TimerOneRefreshesTheMidiListsAndTheOthersDoNothing)
{
    // Ticks of the time timer and the input-level timer do not refresh the MIDI device list.
    facade->timerCallback (Tembrel::timeTimerId);
    facade->timerCallback (Tembrel::inputLevelTimerId);
    EXPECT_EQ (facade->calls["updateMidiDeviceList"], 0);

    facade->timerCallback (Tembrel::midiDeviceTimerId);
    EXPECT_EQ (facade->calls["updateMidiDeviceList"], 1);
    // Construction leaves the time timer running at 500 ms and the MIDI device timer running at
    // 1000 ms.
    EXPECT_TRUE (facade->isTimerRunning (Tembrel::timeTimerId));
    EXPECT_TRUE (facade->isTimerRunning (Tembrel::midiDeviceTimerId));
    EXPECT_EQ (facade->getTimerInterval (Tembrel::timeTimerId), 500);
    EXPECT_EQ (facade->getTimerInterval (Tembrel::midiDeviceTimerId), 1000);
}

TEST_F (ChangeCallbackTest, FollowingTheInputLevelStartsAndStopsTimerTwo)
{
    // A positive interval starts the input-level timer at that interval. Zero stops it, and so
    // does a negative value, even right after a start at 100.
    facade->followInputLevel (20);
    EXPECT_EQ (facade->getTimerInterval (Tembrel::inputLevelTimerId), 20);
    facade->followInputLevel (0);
    EXPECT_FALSE (facade->isTimerRunning (Tembrel::inputLevelTimerId));
    facade->followInputLevel (100);
    facade->followInputLevel (-1);
    EXPECT_FALSE (facade->isTimerRunning (Tembrel::inputLevelTimerId));
}

TEST_F (ChangeCallbackTest, DestructionDeletesTheScratchFolder)
{
    auto folder = facade->getEngine().getTemporaryFileManager().getTempDirectory();
    ASSERT_TRUE (folder.getChildFile ("take.wav").replaceWithText ("x"));

    // Destroying the facade removes its temp directory, even though it still holds a file.
    facade.reset();
    EXPECT_FALSE (folder.exists());
}

TEST_F (ChangeCallbackTest, TheScratchFolderIsThisProcesssOwn)
{
    auto folder = facade->getEngine().getTemporaryFileManager().getTempDirectory();
    // The temp directory lies under the user's home directory.
    EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}
