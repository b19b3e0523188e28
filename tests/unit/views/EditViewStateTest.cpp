/*
 * Tests the edit view's state object: how it maps seconds to lane pixels and back, how it reads
 * defaults and stored values, and how rows, lanes and the playhead are laid out as tracks and
 * settings change. Each test works on the fixture's song view, changes a setting or the edit, and
 * calls settle() before checking layout.
 */
#include "ViewsFixture.h"

#include "app/views/TrackComponent.h"
#include "app/views/ViewIDs.h"

using namespace viewtests;

namespace
{
    struct EditViewStateTest : public ViewsFixture {};
}

TEST_F (EditViewStateTest, ConvertsBetweenSecondsAndLanePixels)
{
    auto& vs = view->viewState;
    EXPECT_EQ (vs.secondsToX (0.0, 600), 0);
    // The default range is 0 to 30 s, so 15 s on a 600 px lane is half way: 15 / 30 * 600 = 300.
    EXPECT_EQ (vs.secondsToX (15.0, 600), 300);
    EXPECT_EQ (vs.secondsToX (30.0, 600), 600);
    // Times before the range are not clamped: -4 / 30 * 600 = -80, left of the lane.
    EXPECT_EQ (vs.secondsToX (-4.0, 600), -80);
    EXPECT_DOUBLE_EQ (vs.xToSeconds (300, 600), 15.0);

    vs.viewX1 = 10.0;
    vs.viewX2 = 20.0;
    // With the range 10 to 20 s, 15 s is its midpoint, so it again lands at 300 of 600 px.
    EXPECT_EQ (vs.secondsToX (15.0, 600), 300);
    EXPECT_DOUBLE_EQ (vs.xToSeconds (600, 600), 20.0);
}

TEST_F (EditViewStateTest, AnEmptyRangeMapsEverythingToTheLeftEdge)
{
    auto& vs = view->viewState;
    vs.viewX1 = 5.0;
    vs.viewX2 = 5.0;
    EXPECT_EQ (vs.secondsToX (0.0, 600), 0);
    EXPECT_EQ (vs.secondsToX (1.0e9, 600), 0);
    EXPECT_DOUBLE_EQ (vs.xToSeconds (300, 600), 5.0);
    // A zero width also returns the range start instead of dividing by it.
    EXPECT_DOUBLE_EQ (vs.xToSeconds (300, 0), 5.0);

    // A tiny range keeps far times far off screen without overflowing.
    vs.viewX2 = 5.0 + 1.0e-12;
    // 100 s over a 1e-12 s range is a huge ratio; the result must still come out large and
    // positive, not wrapped.
    EXPECT_GT (vs.secondsToX (100.0, 600), 1000000);
    EXPECT_LT (vs.secondsToX (-100.0, 600), -1000000);
}

TEST_F (EditViewStateTest, DefaultsAreReadButNeverWritten)
{
    const auto tree = song().state.getChildWithName (ViewIDs::EDITVIEWSTATE);
    ASSERT_TRUE (tree.isValid());
    // Both values come back as defaults while the checks below find neither stored in the tree.
    EXPECT_TRUE (view->viewState.drawWaveforms.get());
    EXPECT_DOUBLE_EQ (view->viewState.viewX2.get(), 30.0);
    EXPECT_FALSE (tree.hasProperty (ViewIDs::viewX2));
    EXPECT_FALSE (tree.hasProperty (ViewIDs::drawWaveforms));

    // What the owner sets is a property of the tree, undoable in the edit.
    EXPECT_TRUE (tree.hasProperty (ViewIDs::showFooters));
}

TEST_F (EditViewStateTest, ALoadedRangeIsUsed)
{
    // A second view of the listener edit sets its range end to 60 s and is destroyed before the
    // next view is built.
    auto second = std::make_unique<EditComponent> (facade->listener(), facade->getSelectionManager());
    second->viewState.viewX2 = 60.0;
    second.reset();

    // A second view of the same edit finds the stored range, and the song view keeps its own.
    EditComponent again (facade->listener(), facade->getSelectionManager());
    EXPECT_DOUBLE_EQ (again.viewState.viewX2.get(), 60.0);
    // Over 0 to 60 s, 30 s is half of 600 px, so 300.
    EXPECT_EQ (again.viewState.secondsToX (30.0, 600), 300);
    EXPECT_DOUBLE_EQ (view->viewState.viewX2.get(), 30.0);
}

TEST_F (EditViewStateTest, RowsFollowTheTracksAndTheLayout)
{
    const int numRows = view->getNumRows();
    ASSERT_GT (numRows, 0);
    // Each row takes rowPitch, less 2 px for the last gap.
    EXPECT_EQ (view->contentHeight, numRows * EditComponent::rowPitch - 2);

    auto& row = rowOf (*facade->getTrackById (0));
    // With headers shown the lane starts 150 px in and is 300 px narrower than the view.
    EXPECT_EQ (row.getX(), 150);
    EXPECT_EQ (row.getWidth(), viewWidth - 300);
    EXPECT_EQ (row.getHeight(), 50);

    // Without headers the lanes start at the left edge and grow by the column's width.
    view->viewState.showHeaders = false;
    settle();
    EXPECT_EQ (row.getX(), 0);
    EXPECT_EQ (row.getWidth(), viewWidth - 150);
    EXPECT_EQ (view->getPlayhead().getBounds(), juce::Rectangle<int> (0, 0, viewWidth - 150, viewHeight));
}

TEST_F (EditViewStateTest, AnEditWithoutTracksHasNoRows)
{
    for (auto* track : daw::getAllTracks (song()))
        song().state.removeChild (track->state, nullptr);

    settle();
    EXPECT_EQ (view->getNumRows(), 0);
    // The same formula with zero rows gives 0 * rowPitch - 2 = -2.
    EXPECT_EQ (view->contentHeight, -2);
    EXPECT_EQ (view->getPlayhead().getBounds(), juce::Rectangle<int> (150, 0, viewWidth - 300, viewHeight));
}

TEST_F (EditViewStateTest, HiddenGlobalTracksAppearAtTheNextRebuild)
{
    const int before = view->getNumRows();
    view->viewState.showGlobalTrack = true;
    settle();
    // Setting the flag alone leaves the rows as they were.
    EXPECT_EQ (view->getNumRows(), before);

    song().appendNewAudioTrack();
    settle();
    // Appending a track rebuilds the rows: the new track and the global row both appear, two more
    // in all.
    EXPECT_EQ (view->getNumRows(), before + 2);
}
