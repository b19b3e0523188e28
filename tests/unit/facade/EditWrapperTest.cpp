/*
 * Checks how an edit wrapper follows its wanted state. The status text is "active" or "inactive"
 * for the wanted state, with "*" added while the actual playback context differs from it. The
 * tests switch the wanted state, the context and the playing and recording flags, and check that a
 * context keeps running while its edit plays until the wanted state is applied again.
 */
#include "FacadeFixture.h"

#include "daw/playback/TransportControl.h"

using namespace facadetests;

namespace
{
    struct EditWrapperTest : public FacadeFixture {};
}

TEST_F (EditWrapperTest, ListenerStartsActiveAndSongInactive)
{
    EXPECT_EQ (facade->listener().getStatusText(), "active");
    EXPECT_EQ (facade->song().getStatusText(), "inactive");
    EXPECT_EQ (facade->listener().name, "listener");
    EXPECT_EQ (facade->song().name, "song");
    EXPECT_EQ (facade->song().lastRecording.track, nullptr);
    // A new song edit has no last recording: its track is null and its kind is 0.
    EXPECT_EQ (facade->song().lastRecording.kind, 0);
}

TEST_F (EditWrapperTest, StatusTextsForEveryWantedAndActualState)
{
    auto& edit = facade->song();

    edit.setWantedActive (true);
    EXPECT_EQ (edit.getStatusText(), "active");
    // Releasing the context while it is wanted marks the status with "*".
    edit.releasePlaybackContext();
    EXPECT_EQ (edit.getStatusText(), "active*");
    edit.setWantedActive (false);
    EXPECT_EQ (edit.getStatusText(), "inactive");
    // Building a context that is not wanted also shows "*". Applying the wanted state again
    // releases it.
    edit.ensurePlaybackContext();
    EXPECT_EQ (edit.getStatusText(), "inactive*");
    edit.reapplyWantedState();
    EXPECT_EQ (edit.getStatusText(), "inactive");
}

TEST_F (EditWrapperTest, AContextThatPlaysKeepsItsGraphUntilTheWishIsReapplied)
{
    auto& edit = facade->song();
    edit.ensurePlaybackContext();
    edit.playing = true;

    // While the edit plays, wanting it inactive keeps its context, so "*" shows until the state is
    // applied again after playback stops.
    edit.setWantedActive (false);
    EXPECT_EQ (edit.getStatusText(), "inactive*");

    edit.playing = false;
    edit.reapplyWantedState();
    EXPECT_EQ (edit.getStatusText(), "inactive");

    edit.recording = true;
    edit.setWantedActive (false);
    EXPECT_EQ (edit.getStatusText(), "inactive");   // matches already: nothing to do
    edit.recording = false;
}

TEST_F (EditWrapperTest, EnsureAndReleaseDoNothingWhenAlreadySo)
{
    auto& edit = facade->listener();
    auto* context = edit.getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);

    // Ensuring a context that already exists keeps the same context object.
    edit.ensurePlaybackContext();
    EXPECT_EQ (edit.getCurrentPlaybackContext(), context);

    edit.releasePlaybackContext();
    // A second release has nothing left to release and still leaves null.
    edit.releasePlaybackContext();
    EXPECT_EQ (edit.getCurrentPlaybackContext(), nullptr);
}

TEST_F (EditWrapperTest, PauseAndResumeSwitchTheWantedState)
{
    // Pausing and resuming by context id change the wanted state, and the status follows at once.
    facade->pauseContext (ContextIds::listener);
    EXPECT_EQ (facade->listener().getStatusText(), "inactive");
    facade->resumeContext (ContextIds::listener);
    EXPECT_EQ (facade->listener().getStatusText(), "active");
    facade->resumeContext (ContextIds::song);
    EXPECT_EQ (facade->song().getStatusText(), "active");
    facade->pauseContext (ContextIds::song);
    EXPECT_EQ (facade->song().getStatusText(), "inactive");
}
