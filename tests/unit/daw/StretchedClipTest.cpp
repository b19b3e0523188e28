/*
 * Checks how audio clips play when transposed, pitch-changed, reversed, sped up or set to follow
 * the tempo. Each test writes a synthetic 48 kHz mono file, inserts a clip built from XML
 * attributes, renders the edit at testSampleRate and measures the result. The helpers find how
 * long the audio sounds, its RMS in fixed windows and the times of its onsets. insertClip first
 * clears track 0, so table-driven cases can each play their own clip in one edit. The last tests
 * check the time-stretched proxy file: that it is made once in the engine's temporary folder,
 * depends on the settings, is deleted with the engine, and holds the thumbnail out of date until
 * ready.
 */
#include "DawTestHelpers.h"
#include "AudioFileMaker.h"
#include "AudioMeasure.h"
#include "daw/engine/AudioFileCache.h"
#include "daw/model/ClipStretching.h"
#include "daw/model/SmartThumbnail.h"
#include "support/SignalMeasures.h"

namespace daw::test
{

namespace
{
    // Files are always written at this rate, so when the render rate differs, playback also
    // resamples.
    constexpr double sourceRate = 48000.0;
    constexpr double rate = testSampleRate;

    /** A mono file at 48 kHz whose sample i is f (i / 48000). */
    template <typename Function>
    juce::File writeMonoFile (const juce::File& file, double seconds, Function&& f)
    {
        // For example, 2 s becomes 96000 samples.
        juce::AudioBuffer<float> buffer (1, (int) std::llround (seconds * sourceRate));

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, (float) f (i / sourceRate));

        juce::WavAudioFormat wav;
        writeAudioFile (wav, file, buffer, sourceRate, 32);
        return file;
    }

    double sine (double hz, double t)   { return std::sin (juce::MathConstants<double>::twoPi * hz * t); }

    /** Seconds between the first and the last sample louder than the threshold. */
    double soundingSeconds (const juce::AudioBuffer<float>& out, float threshold)
    {
        // Measures in samples at the render rate, so it only suits buffers rendered at rate. It
        // returns 0 when nothing passes the threshold, and a tone spanning exactly 2 s of samples
        // gives 2.0.
        const auto* data = out.getReadPointer (0);
        int first = -1, last = -1;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            if (std::abs (data[i]) > threshold)
            {
                if (first < 0)
                    first = i;

                last = i;
            }
        }

        return first < 0 ? 0.0 : (last - first) / rate;
    }

    /** RMS of channel 0 in consecutive windows between two times. */
    std::vector<double> envelope (const juce::AudioBuffer<float>& out, double from, double to, double window)
    {
        std::vector<double> levels;

        // The 1e-9 slack keeps the last window despite rounding in t. From 0 to 2 in steps of 0.1,
        // t reaches about 1.9000000000000004 on the last step, so without the slack that window
        // would be dropped, leaving 19 windows instead of 20.
        for (double t = from; t + window <= to + 1.0e-9; t += window)
            levels.push_back (rmsBetween (out, t, t + window));

        return levels;
    }

    /** Times at which the signal rises above the threshold after at least `quiet` seconds below it. */
    std::vector<double> onsets (const juce::AudioBuffer<float>& out, float threshold, double quiet)
    {
        std::vector<double> times;
        const auto* data = out.getReadPointer (0);
        // Starting far in the past makes the first loud sample always count as an onset.
        int lastLoud = -1000000;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            if (std::abs (data[i]) <= threshold)
                continue;

            // The gap is measured in samples, so quiet seconds becomes quiet * rate samples.
            if (i - lastLoud > quiet * rate)
                times.push_back (i / rate);

            // Every loud sample moves lastLoud, so the cycles within one burst never start another
            // onset.
            lastLoud = i;
        }

        return times;
    }

    struct StretchedClipFixture : public EditFixture
    {
        StretchedClipFixture()            { dir.createDirectory(); }
        ~StretchedClipFixture() override  { dir.deleteRecursively(); }

        /** An audio clip from the application's clip XML, with the given extra attributes and
            children, over [start, start + length). */
        AudioClipBase* insertClip (const juce::File& file, const juce::String& attributes, double start, double length,
                                   const juce::String& children = {})
        {
            // Only one clip is ever on the track, so each case hears its own settings alone.
            for (auto* c : track (0).getClips())
                c->removeFromParentTrack();

            // The attributes and children go into the XML unchanged, so callers must pass
            // well-formed fragments; the path sits inside single quotes.
            auto state = treeFromXml ("<AUDIOCLIP source='" + file.getFullPathName() + "' " + attributes + ">"
                                      + children + "</AUDIOCLIP>");
            auto clip = track (0).insertClipWithState (state, "clip", TrackItem::Type::wave,
                                                       { TimeRange::between (start, start + length), 0.0 }, false, false);
            // Null if the inserted clip is not an audio clip; the tests assert against that.
            return dynamic_cast<AudioClipBase*> (clip.get());
        }

        void setTempo (double bpm)
        {
            // Replaces the whole sequence with one constant tempo at beat 0.
            edit->tempoSequence.setState (treeFromXml ("<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='" + juce::String (bpm)
                                                       + "' curve='1'/></TEMPOSEQUENCE>"), false);
        }

        juce::File dir { juce::File::createTempFile ("dawStretched") };
    };
}

TEST_F (StretchedClipFixture, TranspositionMovesThePitchAndKeepsTheLength)
{
    // Two seconds of 330 Hz at half scale.
    const auto file = writeMonoFile (dir.getChildFile ("sine330.wav"), 2.0, [] (double t) { return 0.5 * sine (330.0, t); });

    struct Case { const char* name; const char* attributes; double expectedHz; };
    // transpose and pitchChange both count semitones and add up. For example, -12 + 5 = -7
    // semitones gives 330 × 2^(-7/12) ≈ 220.2 Hz, and a fifth up gives about 494.4 Hz.
    const Case cases[] {
        { "an octave up",           "transpose='12'",                   660.0 },
        { "an octave down",         "transpose='-12'",                  165.0 },
        { "a fifth up",             "pitchChange='7'",                  330.0 * std::pow (2.0, 7.0 / 12.0) },
        { "both together",          "transpose='-12' pitchChange='5'",  330.0 * std::pow (2.0, -7.0 / 12.0) },
        { "played as it is",        "transpose='0'",                    330.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The clip spans 0.5 to 2.5 s, and the checks below look for silence outside it.
        auto* clip = insertClip (file, c.attributes, 0.5, 2.0);
        ASSERT_NE (clip, nullptr);

        const auto out = renderEdit (*edit, 0.0, 3.0);
        // Pitch is measured from 0.8 to 1.4 s, well inside the clip and away from its edges.
        const auto pitch = tembrel::test::estimatePitch (out, 0, (int) (0.8 * rate), (int) (1.4 * rate), rate);
        EXPECT_LT (std::abs (tembrel::test::centsBetween (c.expectedHz, pitch)), 5.0) << pitch << " Hz";
        // A sounding length near 2 s shows the pitch change did not stretch or shorten the clip.
        EXPECT_NEAR (soundingSeconds (out, 0.05f), 2.0, 0.15);
        EXPECT_LT (rmsBetween (out, 0.0, 0.45), 1.0e-4);
        EXPECT_LT (rmsBetween (out, 2.55, 3.0), 1.0e-3);
    }
}

TEST_F (StretchedClipFixture, AReversedClipPlaysItsEnvelopeMirrored)
{
    // A tone that swells from nothing over its first second and a half, then stops short.
    const auto file = writeMonoFile (dir.getChildFile ("swell.wav"), 2.0,
                                     [] (double t) { return juce::jmin (1.0, t / 1.5) * 0.5 * sine (440.0, t); });

    insertClip (file, "", 0.0, 2.0);
    // Twenty windows of 0.1 s from the unreversed clip, to mirror against.
    const auto forwards = envelope (renderEdit (*edit, 0.0, 2.0), 0.0, 2.0, 0.1);

    struct Case { const char* name; const char* attributes; };
    const Case cases[] { { "reversed", "isReversed='1'" }, { "reversed and transposed", "isReversed='1' transpose='7'" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        insertClip (file, c.attributes, 0.0, 2.0);
        const auto backwards = envelope (renderEdit (*edit, 0.0, 2.0), 0.0, 2.0, 0.1);
        ASSERT_EQ (backwards.size(), forwards.size());

        // The first and last windows are skipped because the clip's edges fall in them. The
        // tolerance is 10% of the last forward window, the loudest, plus 0.01.
        for (size_t i = 1; i + 1 < forwards.size(); ++i)
            EXPECT_NEAR (backwards[i], forwards[forwards.size() - 1 - i], 0.1 * forwards.back() + 0.01) << "window " << i;

        // Loud at the start, fading away to its end.
        EXPECT_GT (backwards[1], 5.0 * backwards[backwards.size() - 2]);
    }
}

TEST_F (StretchedClipFixture, ATempoFollowingLoopLastsItsBeatsAtTheEditsTempo)
{
    // Four beats at 120 bpm: a short burst on the first beat, then quiet.
    const auto file = writeMonoFile (dir.getChildFile ("loop120.wav"), 2.0,
                                     [] (double t) { return t < 0.05 ? 0.5 * sine (1000.0, t) : 0.0; });
    // Declares the file as four beats at 120 bpm, so each beat lasts 0.5 s.
    const juce::String loopInfo ("<LOOPINFO bpm='120' numBeats='4'/>");

    struct Case { const char* name; double editBpm; const char* attributes; juce::String children; double expectedPeriod; };
    // The period is 2 s scaled by 120 / edit bpm: about 2.667 s at 90 bpm and 1.6 s at 150 bpm.
    // The third case gives its loop in seconds and only a beat count, and 4 beats in 2 s also
    // makes 120 bpm. Without autoTempo the loop keeps its 2 s.
    const Case cases[] {
        { "120 bpm loop at 90 bpm",        90.0,  "autoTempo='1' loopStartBeats='0' loopLengthBeats='4'", loopInfo, 2.0 * 120.0 / 90.0 },
        { "120 bpm loop at 150 bpm",       150.0, "autoTempo='1' loopStartBeats='0' loopLengthBeats='4'", loopInfo, 2.0 * 120.0 / 150.0 },
        { "tempo from the beat count",     90.0,  "autoTempo='1' loopStart='0' loopLength='2'",           "<LOOPINFO numBeats='4'/>", 2.0 * 120.0 / 90.0 },
        { "not following the tempo",       90.0,  "loopStart='0' loopLength='2'",                         loopInfo, 2.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setTempo (c.editBpm);
        // Nine seconds of clip allows at least three loop starts even at the longest period.
        auto* clip = insertClip (file, c.attributes, 0.5, 9.0, c.children);
        ASSERT_NE (clip, nullptr);
        // Only the tempo-following cases need a stretched proxy.
        EXPECT_EQ (clip->usesTimeStretchedProxy(), juce::String (c.attributes).contains ("autoTempo"));

        // Each 50 ms burst is followed by well over 0.3 s of quiet, so each loop start gives one
        // onset.
        const auto times = onsets (renderEdit (*edit, 0.0, 10.0), 0.05f, 0.3);
        ASSERT_GE (times.size(), 3u);
        // The first burst lands at the clip's start.
        EXPECT_NEAR (times[0], 0.5, 0.01);

        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR (times[i] - times[i - 1], c.expectedPeriod, 0.01) << "between bursts " << i - 1 << " and " << i;
    }
}

TEST_F (StretchedClipFixture, ATempoFollowingClipFollowsATempoChangeInsideIt)
{
    // One burst per beat at 120 bpm, four seconds.
    const auto file = writeMonoFile (dir.getChildFile ("beats120.wav"), 4.0,
                                     [] (double t) { return std::fmod (t, 0.5) < 0.03 ? 0.5 * sine (1000.0, t) : 0.0; });

    // 120 bpm for four beats (2 s), then 60 bpm.
    edit->tempoSequence.setState (treeFromXml ("<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/>"
                                               "<TEMPO startBeat='4' bpm='60' curve='1'/></TEMPOSEQUENCE>"), false);
    // The loop info sets the file's tempo to 120 bpm, so the clip starts at its source speed.
    insertClip (file, "autoTempo='1'", 0.0, 6.0, "<LOOPINFO bpm='120'/>");

    // The bursts last 30 ms and come at least 0.47 s apart, so 0.2 s of quiet separates them.
    const auto times = onsets (renderEdit (*edit, 0.0, 6.5), 0.05f, 0.2);
    ASSERT_GE (times.size(), 8u);

    // Beats 0 to 4 half a second apart, then a second apart.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (times[i], i <= 4 ? 0.5 * (double) i : 2.0 + (double) (i - 4), 0.015) << "beat " << i;
}

TEST_F (StretchedClipFixture, ASpeedPlaysFasterAndHigherWithoutAProxy)
{
    const auto file = writeMonoFile (dir.getChildFile ("sine330.wav"), 4.0, [] (double t) { return 0.5 * sine (330.0, t); });
    // At speed 2, the 4 s file fills a 2 s clip, playing an octave up at 660 Hz.
    auto* clip = insertClip (file, "speed='2'", 0.0, 2.0);
    ASSERT_NE (clip, nullptr);
    // A speed change resamples directly, with no proxy file.
    EXPECT_FALSE (clip->usesTimeStretchedProxy());

    const auto out = renderEdit (*edit, 0.0, 2.5);
    // Pitch is measured from sample 4410 to 60000.
    EXPECT_LT (std::abs (tembrel::test::centsBetween (660.0, tembrel::test::estimatePitch (out, 0, 4410, 60000, rate))), 1.0);
    EXPECT_NEAR (soundingSeconds (out, 0.05f), 2.0, 0.01);
}

TEST_F (StretchedClipFixture, AProxyIsMadeOnceInTheTemporaryFolderAndGoesWithTheEngine)
{
    const auto file = writeMonoFile (dir.getChildFile ("sine.wav"), 2.0, [] (double t) { return 0.5 * sine (330.0, t); });
    auto* clip = insertClip (file, "transpose='12'", 0.0, 2.0);
    auto& cache = engine->getAudioFileCache();
    // The playable source of the unprocessed file is the input every recipe below is made from.
    const auto source = cache.getPlayable (file);
    ASSERT_NE (source, nullptr);

    // The recipe combines the clip's settings, the source and the render rate.
    const auto recipe = makeStretchRecipe (*clip, *source, rate);
    ASSERT_TRUE (recipe.has_value());
    const auto proxy = cache.getStretchedProxy (*recipe);
    ASSERT_NE (proxy->proxy, nullptr);
    // The same recipe returns the same proxy object, so it is made once.
    EXPECT_EQ (cache.getStretchedProxy (*recipe), proxy);
    EXPECT_TRUE (proxy->proxy->waitUntilMade (60000));
    EXPECT_TRUE (proxy->file.existsAsFile());
    EXPECT_TRUE (proxy->file.isAChildOf (engine->getTemporaryFileManager().getTempDirectory()));
    // No unfinished .partial files are left beside the finished proxy.
    EXPECT_EQ (proxy->file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.partial").size(), 0);

    // Other settings make another proxy; the source plays as it is when no setting asks for one.
    clip->state.setProperty ("transpose", 7, nullptr);
    // A different transposition maps to a different proxy file.
    EXPECT_NE (cache.getProxyFile (*makeStretchRecipe (*clip, *source, rate)), proxy->file);
    clip->state.setProperty ("transpose", 0, nullptr);
    // With no setting calling for processing, there is no recipe; the source stays the original
    // file and is not a proxy.
    EXPECT_FALSE (makeStretchRecipe (*clip, *source, rate).has_value());
    EXPECT_FALSE (source->isProxy);
    EXPECT_EQ (source->file, file);

    const auto proxyFile = proxy->file;
    edit.reset();
    engine.reset();
    // Destroying the engine deletes the proxy from its temporary folder.
    EXPECT_FALSE (proxyFile.existsAsFile());
}

TEST_F (StretchedClipFixture, TheThumbnailIsOutOfDateUntilTheProxyIsMade)
{
    // Twenty seconds of audio makes the proxy take long enough to be caught unfinished.
    const auto file = writeMonoFile (dir.getChildFile ("long.wav"), 20.0, [] (double t) { return 0.5 * sine (330.0, t); });
    auto* clip = insertClip (file, "transpose='3'", 0.0, 20.0);
    ASSERT_TRUE (clip->usesTimeStretchedProxy());

    // Asking what the clip plays starts its proxy (at the device's rate, here the rate without a
    // device); it is there some time later.
    const auto shown = clip->getPlaybackFile();
    // The clip already reports the proxy's path, though the file does not exist yet.
    EXPECT_NE (shown.getFile(), file);
    EXPECT_FALSE (shown.getFile().existsAsFile());

    juce::Component component;
    SmartThumbnail thumbnail (*engine, shown, component, edit.get());
    EXPECT_TRUE (thumbnail.isOutOfDate());

    // Pumps the message loop for up to 6000 rounds of 10 ms, so work delivered through it can run
    // until the thumbnail is current and loaded.
    for (int i = 0; i < 6000 && (thumbnail.isOutOfDate() || ! thumbnail.isFullyLoaded()); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_FALSE (thumbnail.isOutOfDate());
    EXPECT_TRUE (thumbnail.isFullyLoaded());

    // A graph playing the clip at that rate plays that same proxy, ready.
    RenderGraphOptions options;
    // A graph at the device playback rate asks for the same recipe, so it finds the proxy ready.
    options.sampleRate = getDevicePlaybackRate (*engine);
    EXPECT_FALSE (buildRenderGraph (*edit, options)->isWaitingForProxies());
    // The transposed proxy keeps the clip's 20 s length.
    EXPECT_NEAR (thumbnail.getTotalLength(), 20.0, 0.01);
}

} // namespace daw::test
