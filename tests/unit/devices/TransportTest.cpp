/*
 * Exercises the transport of a live edit playing through a test device: playing from a position,
 * stopping, looping, playing a section and restoring, clamping of far-out ranges and positions,
 * refusing a too-short loop, freeing the context, and swapping renderers while the audio thread is
 * mid-block. Tests drive audio with run(), where 4800 samples advance the play head 0.1 s, so the
 * device runs at 48 kHz. pumpMessages() lets message-thread work such as position refreshes and
 * deferred stops land. The audio-thread checks count allocations, frees and locks made on a
 * flagged thread.
 */
#include "AudioThreadChecks.h"
#include "LiveEditFixture.h"

#include <thread>

using devicetests::LiveEditFixture;
using devicetests::pumpMessages;

namespace
{
    // Counts change broadcasts and playback-context notifications separately, so a test can see
    // each kind arrive.
    struct ChangeCounter : public juce::ChangeListener, public daw::TransportControl::Listener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++changes; }
        void playbackContextChanged() override                             { ++contextChanges; }
        int changes = 0, contextChanges = 0;
    };

    struct TransportTest : public LiveEditFixture
    {
        // Each test starts with a two-channel device already open.
        void SetUp() override   { openDevice (2); }

        // Converts the context's play-head sample position to seconds; it needs an allocated
        // context.
        double playHeadSeconds()  { return context()->samplesToSeconds (context()->getPlayHead().getPosition()); }
    };

    /** Stays inside its block while held (3 s at most, so that a test which waits for the block
        fails instead of hanging), and adds 0.25 to every sample. */
    class HoldingPlugin : public daw::Plugin
    {
    public:
        explicit HoldingPlugin (const daw::PluginCreationInfo& info) : daw::Plugin (info) {}

        juce::String getName() const override          { return "Holding"; }
        juce::String getPluginType() override           { return "holding"; }
        void initialise (const daw::PluginInitialisationInfo&) override {}
        void deinitialise() override {}

        // Sets inside before it spins, so the test can tell that the audio thread has entered the
        // block. The 3 s cap ends the spin even if hold is never cleared.
        void applyToBuffer (const daw::PluginRenderContext& c) override
        {
            inside = true;
            const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 3000.0;

            while (hold && juce::Time::getMillisecondCounterHiRes() < giveUp)
                std::this_thread::yield();

            // Silences the whole buffer and then adds a constant 0.25 over the block's range, so
            // this renderer's output is easy to tell from silence.
            c.destBuffer->applyGain (0.0f);

            for (int ch = 0; ch < c.destBuffer->getNumChannels(); ++ch)
                for (int i = 0; i < c.bufferNumSamples; ++i)
                    c.destBuffer->addSample (ch, c.bufferStartSample + i, 0.25f);

            inside = false;
        }

        // Atomic because the test thread writes hold and reads inside, while the audio thread does
        // the reverse.
        std::atomic<bool> hold { false }, inside { false };
    };
}

TEST_F (TransportTest, PlaysFromThePositionAndStopsWhereItGot)
{
    auto& t = transport();
    t.position = 1.0;
    t.play (false);
    ASSERT_TRUE (t.isPlaying());
    ASSERT_NE (context(), nullptr);
    // The start time is the position the transport held when play was called.
    EXPECT_DOUBLE_EQ (t.getTimeWhenStarted(), 1.0);

    run (4800);   // 0.1 s
    EXPECT_DOUBLE_EQ (playHeadSeconds(), 1.1);
    pumpMessages (40);
    // The position property trails the play head until queued messages are handled.
    EXPECT_DOUBLE_EQ (t.position.get(), 1.1);   // refreshed from the play head while playing

    t.stop (false, false);
    EXPECT_FALSE (t.isPlaying());
    EXPECT_DOUBLE_EQ (t.getCurrentPosition().inSeconds(), 1.1);
    run (4800);
    EXPECT_DOUBLE_EQ (playHeadSeconds(), 1.1);

    t.play (false);
    t.play (false);   // ignored while playing
    run (960);
    // 960 samples at 48 kHz is 0.02 s, so 1.1 + 0.02 = 1.12.
    EXPECT_DOUBLE_EQ (playHeadSeconds(), 1.12);

    t.state.setProperty ("position", 5.0, nullptr);   // a playing play head jumps, however it is written
    run (480);
    // 480 samples after the jump to 5.0 gives 5.01.
    EXPECT_DOUBLE_EQ (playHeadSeconds(), 5.01);
}

TEST_F (TransportTest, LoopingPlaysTheLoopRangeOverAndOver)
{
    auto& t = transport();
    t.setLoopRange (daw::TimeRange::between (3.0, 2.0));   // either order
    EXPECT_DOUBLE_EQ (t.getLoopRange().start, 2.0);
    t.looping = true;
    t.position = 0.5;

    t.play (false);
    // With looping on and the position at 0.5, outside the loop 2–3, playback starts at the loop's
    // start.
    EXPECT_DOUBLE_EQ (t.getTimeWhenStarted(), 2.0);
    run (48000 + 24000);   // 1.5 s
    // 1.5 s from 2.0 reaches the end at 3.0 after 1 s and wraps back to 2.0, leaving 0.5 s in:
    // 2.5.
    EXPECT_DOUBLE_EQ (playHeadSeconds(), 2.5);

    t.position = 9.0;   // held inside the loop while looping
    // 9.0 lies past the loop, so it lands on the loop's end, 3.0.
    EXPECT_DOUBLE_EQ (t.position.get(), 3.0);
}

TEST_F (TransportTest, PlayingASectionStopsAtItsEndAndPutsThePositionBack)
{
    auto& t = transport();
    t.position = 7.0;
    t.looping = true;
    t.setLoopRange (daw::TimeRange::between (0.0, 20.0));

    // Playing a section turns looping off for its length and later restores both the position 7.0
    // and looping.
    t.playSectionAndReset (daw::TimeRange::between (1.0, 1.5));
    EXPECT_TRUE (t.isPlaying());
    EXPECT_FALSE (t.looping.get());

    run (24000);
    // 24000 samples is 0.5 s, exactly the length of the section.
    EXPECT_DOUBLE_EQ (playHeadSeconds(), 1.5);
    run (4800);
    EXPECT_DOUBLE_EQ (playHeadSeconds(), 1.5);   // nothing past the end

    pumpMessages (60);
    // The stop and the restore land only once messages are pumped.
    EXPECT_FALSE (t.isPlaying());
    EXPECT_DOUBLE_EQ (t.position.get(), 7.0);
    EXPECT_TRUE (t.looping.get());
}

TEST_F (TransportTest, FarOutRangesAndPositionsPlayWithinTheEditsLimits)
{
    auto& t = transport();
    const auto limit = daw::maximumEditLengthSeconds;

    // An end far beyond any sample count once crashed the audio thread.
    t.playSectionAndReset (daw::TimeRange::between (796014.0, 1e15));
    // However far the requested end lies, the play head stays within the edit's maximum length.
    run (4800);
    EXPECT_LE (playHeadSeconds(), limit);
    pumpMessages (60);
    EXPECT_FALSE (t.isPlaying());

    // The end of 1e308 is clamped to the limit, 0.05 s after the start.
    t.playSectionAndReset (daw::TimeRange::between (limit - 0.05, 1e308));
    run (4800);   // 0.1 s: the section ends at the limit
    EXPECT_DOUBLE_EQ (playHeadSeconds(), limit);
    pumpMessages (60);

    // A wholly negative range must not take the play head below minus the limit.
    t.playSectionAndReset (daw::TimeRange::between (-1e308, -1e300));
    run (4800);
    EXPECT_GE (playHeadSeconds(), -limit);
    pumpMessages (60);

    // An unbounded loop range is clamped to start no earlier than zero and end no later than twice
    // the limit.
    t.setLoopRange (daw::TimeRange::between (-1e308, 1e308));
    EXPECT_GE (t.getLoopRange().start, 0.0);
    EXPECT_LE (t.getLoopRange().end, 2 * limit);

    // Far positions are clamped: 1e308 becomes the limit and -1e308 becomes zero.
    t.position = 1e308;
    EXPECT_DOUBLE_EQ (t.position.get(), limit);
    t.position = -1e308;
    EXPECT_DOUBLE_EQ (t.position.get(), 0.0);
    t.looping = true;
    t.play (false);
    run (4800);
    EXPECT_TRUE (t.isPlaying());
    t.position = 1e300;   // held inside the loop
    run (4800);
    EXPECT_LE (playHeadSeconds(), t.getLoopRange().end);
    t.stop (false, false);
}

TEST_F (TransportTest, ALoopTooShortToPlayIsRefusedWithAWarning)
{
    auto& t = transport();
    // The context exists before play(), which must refuse the 5 ms loop and raise exactly one
    // warning through the fixture's ui.
    t.ensureContextAllocated();
    t.setLoopRange (daw::TimeRange::between (2.0, 2.005));
    t.looping = true;
    t.play (false);

    ASSERT_EQ (ui->warnings.size(), 1);
    EXPECT_EQ (ui->warnings[0], "Can't play in loop mode unless the in/out markers are further apart");
    run (480);
    pumpMessages (60);
    EXPECT_FALSE (t.isPlaying());
}

TEST_F (TransportTest, FreeingTheContextEndsPlaybackAndTellsTheListeners)
{
    auto& t = transport();
    ChangeCounter counter;
    t.addChangeListener (&counter);
    t.addListener (&counter);

    t.play (false);
    // The context notification arrives before play() returns, while change broadcasts need pumped
    // messages.
    EXPECT_EQ (counter.contextChanges, 1);
    pumpMessages();
    const int changesWhilePlaying = counter.changes;
    EXPECT_GE (changesWhilePlaying, 1);

    t.freePlaybackContext();
    EXPECT_EQ (context(), nullptr);
    EXPECT_FALSE (t.isPlaying());
    EXPECT_FALSE (t.isRecording());
    // Freeing the context notifies the listeners a second time.
    EXPECT_EQ (counter.contextChanges, 2);
    pumpMessages();
    EXPECT_GT (counter.changes, changesWhilePlaying);

    t.removeListener (&counter);
    t.removeChangeListener (&counter);
}

TEST_F (TransportTest, StoppingWithClearedDevicesKeepsTheContextButDropsItsRenderer)
{
    auto& t = transport();
    t.play (false);
    ASSERT_TRUE (context()->isRendererAllocated());

    // Stopping with both flags set must drop the renderer but keep the context.
    t.stop (true, true);
    ASSERT_NE (context(), nullptr);
    EXPECT_FALSE (context()->isRendererAllocated());
    EXPECT_TRUE (ui->warnings.isEmpty());   // stopping a mere playback with discard warns no one

    // Playing again allocates a renderer once more.
    t.play (false);
    EXPECT_TRUE (context()->isRendererAllocated());
}

TEST_F (TransportTest, AnInjectedNoteSoundsOnItsTargetTrackInTheNextBlock)
{
    auto& devices = engine->getDeviceManager();
    ASSERT_TRUE (devices.createVirtualMidiDevice ("Virtual").wasOk());
    auto* virtualInput = devices.findVirtualMidiDevice ("Virtual");

    auto& target = track (0);
    auto* synth = new devicetests::NoteLevelPlugin ({ edit.get(), juce::ValueTree ("PLUGIN"), true });
    target.pluginList.insertPlugin (synth, 0, nullptr);

    // One client is added before the context and one after, so the audio-thread flag is switched
    // on and off around the edit's processing in each block.
    devicetests::AudioThreadFlagClient flagOn (true), flagOff (false);
    devices.addAudioCallbackClient (&flagOn);
    transport().ensureContextAllocated();
    devices.addAudioCallbackClient (&flagOff);
    auto* instance = edit->getCurrentInstanceForInputDevice (virtualInput);
    ASSERT_NE (instance, nullptr);
    // Routes the virtual input to track 0; pumping lets that routing land before any audio runs.
    instance->setTargetTrack (target, 0, true);
    pumpMessages();

    run (480);
    EXPECT_EQ (output.back(), 0.0f);
    // Restarts the counts so that the setup blocks do not count.
    audiothreadchecks::reset();

    virtualInput->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, 0.8f));
    run (480);
    const auto firstAfter = output.size() - 480;
    // firstAfter indexes the first sample of the block just run.
    EXPECT_GT (output[firstAfter], 0.1f);   // from the first sample of the next block
    EXPECT_GT (output.back(), 0.1f);

    virtualInput->handleIncomingMidiMessage (juce::MidiMessage::noteOff (1, 60));
    run (480);
    EXPECT_EQ (output.back(), 0.0f);

    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);
    devices.removeAudioCallbackClient (&flagOn);
    devices.removeAudioCallbackClient (&flagOff);
}

// Uses the bare fixture, so no device is open yet. A position set with no rate known must still
// mean 2.0 s once the device runs at 96 kHz.
TEST_F (LiveEditFixture, APositionSetBeforeAnyDeviceRunsSurvivesTheDevicesRate)
{
    auto& t = transport();
    t.ensureContextAllocated();
    t.position = 2.0;

    openDevice (2, 96000.0, 480);
    t.play (false);
    // 9600 samples at 96 kHz is 0.1 s: 2.0 + 0.1 = 2.1.
    run (9600);
    EXPECT_DOUBLE_EQ (context()->samplesToSeconds (context()->getPlayHead().getPosition()), 2.1);
}

TEST_F (TransportTest, ANewRendererReachesTheAudioThreadWithoutTheMessageThreadWaitingForItsBlock)
{
    auto* holding = new HoldingPlugin ({ edit.get(), juce::ValueTree ("PLUGIN"), true });
    track (0).pluginList.insertPlugin (holding, 0, nullptr);
    transport().play (false);
    auto* ctx = context();
    // A first renderer is published before the audio thread starts. The second one allocated below
    // replaces it.
    ctx->allocateRenderer (true);

    juce::AudioBuffer<float> in (2, 480), out (2, 480);
    in.clear();
    auto block = [&]
    {
        out.clear();
        audiothreadchecks::ScopedAudioThread flag;
        ctx->processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 480);
    };

    audiothreadchecks::reset();
    // The audio thread will spin inside HoldingPlugin until hold is cleared.
    holding->hold = true;
    std::thread audio (block);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    // Waits at most 2 s for the audio thread to enter the plugin.
    while (! holding->inside && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::yield();

    ASSERT_TRUE (holding->inside);
    // Allocating a new renderer while the old one is mid-block must return without waiting for
    // that block.
    ctx->allocateRenderer (true);
    EXPECT_TRUE (holding->inside);   // back while the audio thread is still in its block
    holding->hold = false;
    audio.join();

    // The next blocks play the new renderer; the one before is deleted here, not there.
    for (int i = 0; i < 10; ++i)
    {
        block();
        // Pumping between blocks lets the message thread delete the retired renderer.
        pumpMessages (5);
    }

    // The 0.25 added by the plugin shows that the new renderer is playing.
    EXPECT_GT (out.getMagnitude (0, 480), 0.1f);
    ctx->releaseRenderer();
    EXPECT_FALSE (ctx->isRendererAllocated());
    block();
    EXPECT_EQ (out.getMagnitude (0, 480), 0.0f);   // silent once no renderer is published
    pumpMessages (60);

    // No allocation, lock or free happened in any flagged block, including the swap and the
    // release.
    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);
    EXPECT_EQ (audiothreadchecks::get().deletions, 0);
    transport().stop (false, false);
}
