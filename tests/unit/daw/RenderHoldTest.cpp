/*
 * Tests the transport's render hold. While held, nothing that would normally create a playback
 * context does so, a playing edit is stopped and its context freed, and a position set during the
 * hold carries over. Holds are counted, so each one must be released before playback can make a
 * context. The table lists each way of requesting a context. The loop runs each one under a scoped
 * hold, then resets the transport to idle before the next.
 */
#include "SynthEditFixture.h"
#include "daw/playback/TransportControl.h"

#include <functional>

namespace daw::test
{

namespace
{
    struct RenderHold : public SynthEdit
    {
        TransportControl& transport()     { return edit->getTransport(); }
        bool hasContext()                 { return transport().getCurrentPlaybackContext() != nullptr; }
    };

    /** Everything that would otherwise give the edit a playback context (and so a live graph that
        plays the edit's plugins). */
    struct LiveGraphMaker
    {
        const char* name;
        std::function<void (Edit&)> run;
    };

    const LiveGraphMaker liveGraphMakers[] = {
        { "play",                 [] (Edit& e) { e.getTransport().play (false); } },
        { "playSectionAndReset",  [] (Edit& e) { e.getTransport().playSectionAndReset (TimeRange::between (4.0, 6.0)); } },
        { "record",               [] (Edit& e) { e.getTransport().record (false, true); } },
        { "ensureContextAllocated", [] (Edit& e) { e.getTransport().ensureContextAllocated (true); } },
        { "stop",                 [] (Edit& e) { e.getTransport().stop (TransportControl::keepRecordings); } },
        { "endToEnd on",          [] (Edit& e) { e.getTransport().playInStopEnabled = false;
                                                  // Setting the flag to false first makes the later
                                                  // assignment to true a real change.
                                                  e.getTransport().playInStopEnabled = true; } },
        { "looped play",          [] (Edit& e) { e.getTransport().setLoopRange (TimeRange::between (4.0, 8.0));
                                                  e.getTransport().looping = true;
                                                  e.getTransport().play (false); } },
    };
}

TEST_F (RenderHold, AHoldStopsThePlayingEditAndFreesItsPlaybackContext)
{
    transport().play (false);
    ASSERT_TRUE (transport().isPlaying());
    ASSERT_TRUE (hasContext());

    transport().holdForRender();

    EXPECT_TRUE (transport().isHeldForRender());
    EXPECT_FALSE (transport().isPlaying());
    EXPECT_FALSE (hasContext());
    transport().releaseRenderHold();
}

TEST_F (RenderHold, NothingMakesALiveGraphWhileHeldAndEverythingDoesAfterwards)
{
    for (const auto& maker : liveGraphMakers)
    {
        SCOPED_TRACE (maker.name);

        {
            // The hold ends when this inner scope closes.
            const TransportControl::ScopedRenderHold hold (transport());
            maker.run (*edit);

            EXPECT_FALSE (hasContext());
            EXPECT_FALSE (transport().isPlaying());
            EXPECT_FALSE (transport().isRecording());
        }

        EXPECT_FALSE (transport().isHeldForRender());
        // Stopping, clearing looping and freeing the context gives the next maker the same idle
        // starting state.
        transport().stop (TransportControl::keepRecordings);
        transport().looping = false;
        transport().freePlaybackContext();
    }

    // Released, the same requests make a context again.
    transport().play (false);
    EXPECT_TRUE (transport().isPlaying());
    EXPECT_TRUE (hasContext());
}

TEST_F (RenderHold, APositionSetWhileHeldIsWhereTheEditPlaysFromAfterwards)
{
    {
        const TransportControl::ScopedRenderHold hold (transport());
        transport().setCurrentPosition (7.5);
        EXPECT_DOUBLE_EQ (transport().getCurrentPosition().inSeconds(), 7.5);
    }

    transport().play (false);
    ASSERT_TRUE (hasContext());
    auto* context = transport().getCurrentPlaybackContext();
    // The playhead reports samples, converted here to seconds for comparison.
    EXPECT_NEAR (context->samplesToSeconds (context->getPlayHead().getPosition()), 7.5, 1.0e-3);
}

TEST_F (RenderHold, HoldsNest)
{
    transport().holdForRender();
    transport().holdForRender();
    // One release of two leaves the hold in force, so play must still make no context.
    transport().releaseRenderHold();

    transport().play (false);
    EXPECT_FALSE (hasContext());

    transport().releaseRenderHold();
    transport().play (false);
    EXPECT_TRUE (hasContext());
}

} // namespace daw::test
