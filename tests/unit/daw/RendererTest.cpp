/*
 * Bounces an edit to a file through Renderer::renderToFile and reads the file back to check it.
 * The fixture builds an edit where a note on track 1 (from 5 to 6 s) plays the sine synth on track
 * 0. ThreadedUI becomes the engine's UI behaviour, so the render job runs on a worker thread while
 * the test thread runs an optional callback that can act on the edit mid-render. The tests cover
 * the file's format and content, and what the transport allows during and after a render. They
 * also cover that unmarked or muted tracks add nothing, that a .mid name gives MIDI, and that the
 * default UI behaviour never runs the job.
 */
#include "DawTestHelpers.h"
#include "TestPlugins.h"
#include "daw/render/Renderer.h"
#include "daw/playback/TransportControl.h"

namespace daw::test
{

namespace
{
    /** Runs render jobs on a thread of its own, the way an application's runner does; meanwhile
        the calling (message) thread runs whileRunning, as the application serves requests during
        a render. */
    struct ThreadedUI : public UIBehaviour
    {
        // Loops runJob on a new thread until the job stops asking to run again. The callback runs
        // on this thread at the same time, so it meets the edit in the middle of the render.
        void runTaskWithProgressBar (ThreadPoolJobWithProgress& job) override
        {
            std::thread worker ([&job] { while (job.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain) {} });

            // std::exchange empties whileRunning before calling it, so it runs at most once. Any
            // render started from inside it that reaches this method finds no callback and does
            // not re-enter it.
            if (whileRunning != nullptr)
                std::exchange (whileRunning, nullptr)();

            // The worker holds the job by reference, so it must finish before this returns and the
            // caller's job goes away.
            worker.join();
            // Counted only after join, so numJobsRun counts finished jobs; a test compares it to 1
            // to show its render went through here.
            ++numJobsRun;
        }

        int numJobsRun = 0;
        std::function<void()> whileRunning;
    };

    // If the file cannot be opened as WAV, this returns an empty buffer with no channels and no
    // samples. The test comparing files then fails on the sample counts rather than reading out of
    // range.
    juce::AudioBuffer<float> readFile (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // With the second argument true, the reader takes the released stream and deletes it, also
        // when opening fails.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;

        if (reader != nullptr)
        {
            // The buffer is sized to hold the whole file in one read.
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }

        return audio;
    }

    struct RenderFixture : public ::testing::Test
    {
        RenderFixture()
        {
            auto ui = std::make_unique<ThreadedUI>();
            // The engine takes ownership below, so only a raw pointer is kept; it stays valid as
            // long as engine lives.
            threadedUI = ui.get();
            engine = std::make_unique<Engine> ("DawRenderTests", std::move (ui));
            // createTempFile only picks an unused name; nothing exists at that path until this
            // line.
            dir.createDirectory();   // the renderer writes into existing folders only
            registerTestPlugins (*engine);
            edit = createTestEdit (*engine);
            edit->ensureNumberOfAudioTracks (2);

            auto synth = edit->getPluginCache().createNewPlugin (SineSynth::xmlTypeName, {});
            tracks()[0]->pluginList.insertPlugin (synth, 0, nullptr);
            // Track 1's output goes into track 0, so its MIDI reaches the synth inserted there.
            tracks()[1]->getOutput().setOutputToTrack (tracks()[0]);

            auto clip = tracks()[1]->insertClipWithState ({}, "n", TrackItem::Type::midi,
                                                         { TimeRange::between (5.0, 6.0), 0.0 }, false, false);
            // At the edit's 120 bpm, two beats last one second, so note 69 fills the whole clip
            // from 5 to 6 s.
            dynamic_cast<MidiClip*> (clip.get())->getSequence().addNote (69, {}, BeatDuration::fromBeats (2.0), 100);
        }

        ~RenderFixture() override
        {
            // The edit goes before the engine it was made with; the folder is removed last, once
            // nothing can still write into it.
            edit.reset();
            engine.reset();
            dir.deleteRecursively();
        }

        juce::Array<AudioTrack*> tracks()     { return getAudioTracks (*edit); }

        // Bit i marks position i in getAllTracks, so non-audio tracks leave unset gaps.
        juce::BigInteger allAudioTracks()
        {
            juce::BigInteger bits;
            auto all = getAllTracks (*edit);
            for (int i = 0; i < all.size(); ++i)
                if (all[i]->isAudioTrack())
                    bits.setBit (i);
            return bits;
        }

        // Declared first so JUCE is set up before the engine and edit in the constructor body need
        // it.
        juce::ScopedJuceInitialiser_GUI init;
        juce::File dir { juce::File::createTempFile ("dawRender") };
        ThreadedUI* threadedUI = nullptr;
        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
    };
}

TEST_F (RenderFixture, RendersMarkedTracksIntoA24BitWavOfTheRange)
{
    const auto file = dir.getChildFile ("bounce.wav");
    // The range ends at the edit's length, which the clip makes 6 s.
    ASSERT_TRUE (Renderer::renderToFile ("Bounce", file, *edit, TimeRange::between (4.0, edit->getLength().inSeconds()),
                                         allAudioTracks(), true, {}, true));
    EXPECT_EQ (threadedUI->numJobsRun, 1);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_DOUBLE_EQ (reader->sampleRate, 44100.0);
    // Two seconds at 44.1 kHz is 88200 samples.
    EXPECT_EQ (reader->lengthInSamples, 2 * 44100);    // [4, 6) s

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    // Silent for the first second (edit time 4 to 5), then the note until the clip ends at 6.
    EXPECT_LT (audio.getRMSLevel (0, 0, 44100 - 10), 1.0e-4);
    // The window runs from sample 44200 to 88000, keeping clear of the note's onset and end by 100
    // and 200 samples.
    EXPECT_GT (audio.getRMSLevel (0, 44100 + 100, 44000 - 200), 0.05);
}

TEST_F (RenderFixture, TheRenderedEditHasAPlaybackContextAfterwards)
{
    // A fresh edit has no playback context until something allocates one.
    EXPECT_EQ (edit->getTransport().getCurrentPlaybackContext(), nullptr);
    ASSERT_TRUE (Renderer::renderToFile ("Bounce", dir.getChildFile ("c.wav"), *edit, TimeRange::between (4.0, 5.0),
                                         allAudioTracks(), true, {}, false));
    // The render leaves a context allocated but the transport stopped.
    EXPECT_NE (edit->getTransport().getCurrentPlaybackContext(), nullptr);
    EXPECT_FALSE (edit->getTransport().isPlaying());
}

TEST_F (RenderFixture, DuringARenderTheEditNeverPlaysAndChangesToItDoNotReachTheFile)
{
    const auto range = TimeRange::between (4.0, 6.0);
    const auto reference = dir.getChildFile ("reference.wav");
    // Rendered with nothing interfering, so it serves as the expected audio.
    ASSERT_TRUE (Renderer::renderToFile ("Bounce", reference, *edit, range, allAudioTracks(), true, {}, true));

    auto& transport = edit->getTransport();
    // A context exists before the render, so hadContextMeanwhile turning false shows the render
    // took it away.
    transport.ensureContextAllocated();
    // The flags start true, so a callback that never runs fails every check below.
    bool playedMeanwhile = true, hadContextMeanwhile = true, secondRender = true;

    // Runs on the test thread while the worker renders the same edit.
    threadedUI->whileRunning = [&]
    {
        transport.play (false);
        playedMeanwhile = transport.isPlaying();
        hadContextMeanwhile = transport.getCurrentPlaybackContext() != nullptr;

        // A second render of the same edit would play the same plugins on another thread.
        secondRender = Renderer::renderToFile ("Bounce", dir.getChildFile ("second.wav"), *edit, range,
                                               allAudioTracks(), true, {}, false);

        // What the render reads is its own: the clips, the synthesiser and the routing may go.
        for (auto* clip : tracks()[1]->getClips())
            clip->removeFromParentTrack();

        // If the render read the live edit, these changes would remove the note, add a silent
        // clip, drop the synth and reroute track 1, and the file would differ.
        tracks()[1]->insertClipWithState ({}, "other", TrackItem::Type::midi, { TimeRange::between (4.0, 6.0), 0.0 }, false, false);
        tracks()[0]->pluginList.getPlugins()[0]->deleteFromParent();
        tracks()[1]->getOutput().setOutputToDefaultDevice();
    };

    const auto file = dir.getChildFile ("meanwhile.wav");
    ASSERT_TRUE (Renderer::renderToFile ("Bounce", file, *edit, range, allAudioTracks(), true, {}, true));

    EXPECT_FALSE (playedMeanwhile);
    EXPECT_FALSE (hadContextMeanwhile);
    EXPECT_FALSE (secondRender);
    // The refused second render must not leave a file behind.
    EXPECT_FALSE (dir.getChildFile ("second.wav").exists());

    const auto expected = readFile (reference), rendered = readFile (file);
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());
    // The reference must be audible, or matching it would prove nothing.
    ASSERT_GT (expected.getRMSLevel (0, 0, expected.getNumSamples()), 0.05);

    float largestDifference = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            largestDifference = std::max (largestDifference, std::abs (expected.getSample (ch, i) - rendered.getSample (ch, i)));

    // The two files must agree to within float rounding on both channels.
    EXPECT_LT (largestDifference, 1.0e-6f);

    // Afterwards the edit plays again.
    transport.play (false);
    // Once the render ends, the edit can play again.
    EXPECT_TRUE (transport.isPlaying());
}

TEST_F (RenderFixture, UnmarkedOrMutedTracksAreLeftOut)
{
    const auto file = dir.getChildFile ("none.wav");
    // An empty track mask renders nothing: the call fails and creates no file.
    EXPECT_FALSE (Renderer::renderToFile ("Bounce", file, *edit, TimeRange::between (4.0, 6.0), {}, true, {}, false));
    EXPECT_FALSE (file.exists());

    // Muting the synth's track still produces a file, but one that must be silent.
    tracks()[0]->setMute (true);
    const auto muted = dir.getChildFile ("muted.wav");
    ASSERT_TRUE (Renderer::renderToFile ("Bounce", muted, *edit, TimeRange::between (4.0, 6.0), allAudioTracks(), true, {}, false));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (muted));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    EXPECT_LT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 1.0e-6);
}

TEST_F (RenderFixture, MidFileNameGivesTheMidiOfTheMarkedTracks)
{
    const auto file = dir.getChildFile ("notes.mid");
    ASSERT_TRUE (Renderer::renderToFile ("Bounce", file, *edit, TimeRange::between (4.0, 6.0), allAudioTracks(), true, {}, false));

    juce::MidiFile midi;
    juce::FileInputStream in (file);
    ASSERT_TRUE (midi.readFrom (in));
    // 960 ticks per quarter note.
    EXPECT_EQ (midi.getTimeFormat(), 960);
    ASSERT_EQ (midi.getNumTracks(), 2);

    const auto* notes = midi.getTrack (1);
    ASSERT_GE (notes->getNumEvents(), 2);    // the notes, then the end-of-track event
    EXPECT_TRUE (notes->getEventPointer (0)->message.isNoteOn());
    EXPECT_EQ (notes->getEventPointer (0)->message.getNoteNumber(), 69);
    // The range starts at 4 s (beat 8) and the clip at 5 s (beat 10), so the note-on falls 2 beats
    // in: 2 × 960 = 1920 ticks.
    EXPECT_DOUBLE_EQ (notes->getEventPointer (0)->message.getTimeStamp(), 1920.0);    // 2 beats after the start
    // The note ends at 6 s (beat 12), 4 beats after the range start: 3840 ticks.
    EXPECT_DOUBLE_EQ (notes->getEventPointer (1)->message.getTimeStamp(), 3840.0);
}

TEST (DawRenderer, DefaultUiBehaviourNeverRunsTheJob)
{
    juce::ScopedJuceInitialiser_GUI init;
    // No UI behaviour is passed here, so the engine uses its default one.
    Engine engine ("DawRenderTests");
    auto edit = createTestEdit (engine);
    const auto file = juce::File::createTempFile ("never.wav");

    // The default behaviour never runs the job, so the render fails whatever is asked.
    EXPECT_FALSE (Renderer::renderToFile ("Bounce", file, *edit, TimeRange::between (0.0, 1.0), juce::BigInteger (1 << 5),
                                          true, {}, true));
    // createTempFile gives a name; this deletes the file if anything was created there.
    file.deleteFile();
}

} // namespace daw::test
