#include "LiveEditFixture.h"
#include "AudioThreadChecks.h"

namespace devicetests
{

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    /** Sample i of the file says where it comes from. */
    float rampValue (juce::int64 frame)   { return (float) ((double) (frame + 1) / 1048576.0); }

    struct AudioClipLive : public LiveEditFixture
    {
        void insertRampClip (double seconds, double start = 0.0)
        {
            const auto file = folder.getChildFile ("ramp.wav");
            juce::AudioBuffer<float> ramp (1, (int) (seconds * rate));

            for (int i = 0; i < ramp.getNumSamples(); ++i)
                ramp.setSample (0, i, rampValue (i));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 1, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (ramp, 0, ramp.getNumSamples());
            writer.reset();

            // Checked first, as the engine checks every file a client offers before its clip goes
            // in: live graphs leave out a file whose check has not run yet.
            ASSERT_TRUE (daw::AudioFile (edit->engine, file).isValid());

            // Its track at unity gain, so the output is the file itself.
            auto& t = track (0);
            for (auto* p : t.pluginList.getPlugins())
                p->setEnabled (false);

            t.insertWaveClip ("ramp", file, { daw::TimeRange::between (start, start + seconds), 0.0 }, false);
            edit->getMasterVolumePluginObject()->setEnabled (false);
        }

        /** Runs the playback context's own callback (what the device calls for it) on this thread,
            flagged as the audio thread, for numBlocks blocks; collects the left output. */
        void runContext (int numBlocks, int sleepMs = 1)
        {
            juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
            in.clear();
            played.reserve (played.size() + (size_t) (numBlocks * blockSize));
            audiothreadchecks::reset();

            for (int b = 0; b < numBlocks; ++b)
            {
                out.clear();
                {
                    audiothreadchecks::ScopedAudioThread flag;
                    context()->processBlock (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, blockSize);
                }
                played.insert (played.end(), out.getReadPointer (0), out.getReadPointer (0) + blockSize);
                juce::Thread::sleep (sleepMs);
            }
        }

        /** Samples played that are not the file's frame at fileFrameAt (index played). */
        int samplesNotFromTheFile (const std::function<juce::int64 (juce::int64)>& fileFrameAt) const
        {
            int wrong = 0;

            for (size_t i = 0; i < played.size(); ++i)
                if (played[i] != rampValue (fileFrameAt ((juce::int64) i)))
                    ++wrong;

            return wrong;
        }

        static void expectNoLocksOrAllocations()
        {
            EXPECT_EQ (audiothreadchecks::get().allocations, 0);
            EXPECT_EQ (audiothreadchecks::get().locks, 0);
        }

        std::vector<float> played;
    };
}

TEST_F (AudioClipLive, PlayingFromAMovedPositionHearsTheClipFromTheFirstBlockWithoutLocksOrAllocations)
{
    openDevice (2, rate, blockSize);
    insertRampClip (10.0);
    transport().ensureContextAllocated();
    ASSERT_NE (context(), nullptr);

    transport().setCurrentPosition (3.0);
    transport().play (false);
    runContext (100);

    const auto start = (juce::int64) (3.0 * rate);
    EXPECT_EQ (samplesNotFromTheFile ([&] (juce::int64 i) { return start + i; }), 0);
    expectNoLocksOrAllocations();
    EXPECT_EQ (context()->getNumStreamUnderruns(), 0);
    transport().stop (false, false);
}

TEST_F (AudioClipLive, TransportLoopWrapsWithoutAGapInTheClip)
{
    openDevice (2, rate, blockSize);
    insertRampClip (10.0);
    transport().ensureContextAllocated();

    transport().setLoopRange (daw::TimeRange::between (2.0, 3.0));
    transport().looping = true;
    transport().setCurrentPosition (2.0);
    transport().play (false);

    // Three laps: the play head wraps from 3 s back to 2 s inside blocks; every sample is the
    // file's at the position it plays.
    runContext (300);

    const auto loopStart = (juce::int64) (2.0 * rate), loopLength = (juce::int64) rate;
    EXPECT_EQ (samplesNotFromTheFile ([&] (juce::int64 i) { return loopStart + i % loopLength; }), 0);
    expectNoLocksOrAllocations();
    transport().stop (false, false);
}

TEST_F (AudioClipLive, AJumpWhilePlayingIsHeardFromItsFirstBlock)
{
    openDevice (2, rate, blockSize);
    insertRampClip (10.0);
    transport().ensureContextAllocated();
    transport().setCurrentPosition (1.0);
    transport().play (false);
    runContext (20, 10);

    // Jumps back, far ahead, and to the clip's start, each one while playing, as a client's
    // "setListenerPosition" does.
    for (const double seconds : { 0.4, 8.5, 0.0, 5.25 })
    {
        SCOPED_TRACE (seconds);
        played.clear();
        transport().setCurrentPosition (seconds);
        runContext (20, 10);

        const auto start = (juce::int64) std::llround (seconds * rate);
        EXPECT_EQ (samplesNotFromTheFile ([&] (juce::int64 i) { return start + i; }), 0);
        expectNoLocksOrAllocations();
    }

    EXPECT_EQ (context()->getNumStreamUnderruns(), 0);
    transport().stop (false, false);
}

TEST_F (AudioClipLive, AClipInsertedJustBeforePlayIsHeardFromTheFirstBlock)
{
    openDevice (2, rate, blockSize);
    transport().ensureContextAllocated();
    ASSERT_NE (context(), nullptr);
    runContext (2);
    played.clear();

    // Inserted and played at once, before the context's timer has seen the change.
    insertRampClip (5.0, 1.0);
    transport().setCurrentPosition (1.0);
    transport().play (false);
    runContext (10);

    EXPECT_EQ (samplesNotFromTheFile ([] (juce::int64 i) { return i; }), 0);
    transport().stop (false, false);
}

} // namespace devicetests
