/*
 * Checks that wave clips play what their source files hold. Each test writes or finds files in the
 * fixture's own temporary folder, puts clips on track 0, renders the edit without plugins through
 * renderAt, and compares the output with values worked out from the source. These are exact frames
 * for ramps, RMS levels in dB for tones, or -1 from firstSoundSample for silence. The fixture
 * creates its folder when constructed and deletes it recursively in its destructor. removeAllClips
 * runs between cases so that each render holds a single clip.
 */
#include "DawTestHelpers.h"
#include "AudioFileMaker.h"
#include "AudioMeasure.h"
#include "daw/engine/AudioFileCache.h"
#include "daw/engine/PlayableAudio.h"

namespace daw::test
{

namespace
{
    /** The edit's clips alone (no plugins) at a rate, read from disk as offline renders do. */
    juce::AudioBuffer<float> renderAt (Edit& edit, double sampleRate, double start, double end)
    {
        // A new graph is built on each call. levelAt below renders again after every property
        // change and reads the result.
        RenderGraphOptions options;
        options.sampleRate = sampleRate;
        options.usePlugins = false;
        auto graph = buildRenderGraph (edit, options);
        graph->prepare();

        // The frame count is rounded, so a 0.0 to 3.0 s render at 48 kHz is 144000 frames. The
        // buffer is cleared so that anything the graph does not write reads as silence.
        juce::AudioBuffer<float> out (2, (int) std::llround ((end - start) * sampleRate));
        out.clear();
        RenderBlock block;
        block.output = &out;
        block.numSamples = out.getNumSamples();
        block.editTime = start;
        block.isRendering = true;
        graph->process (block);
        return out;
    }

    // Clamps the window to the buffer. An empty or inverted window gives 0.0 rather than a call
    // with a non-positive count. For example, 2000 to 40000 measures 38000 samples.
    double rms (const juce::AudioBuffer<float>& b, int channel, int first, int last)
    {
        first = juce::jmax (0, first);
        last = juce::jmin (b.getNumSamples(), last);
        return last > first ? b.getRMSLevel (channel, first, last - first) : 0.0;
    }

    // Returns the first frame where either channel passes the threshold. A result of -1 means both
    // channels stayed silent for the whole buffer.
    int firstSoundSample (const juce::AudioBuffer<float>& b, float threshold = 1.0e-6f)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i)) > threshold || std::abs (b.getSample (1, i)) > threshold)
                return i;

        return -1;
    }

    struct AudioClipFixture : public EditFixture
    {
        AudioClipFixture()            { dir.createDirectory(); }
        ~AudioClipFixture() override  { dir.deleteRecursively(); }

        // The offset is in source seconds. The returned pointer is checked against nullptr by most
        // callers.
        WaveAudioClip::Ptr insert (const juce::File& file, double start, double end, double offset = 0.0)
        {
            return track (0).insertWaveClip (file.getFileNameWithoutExtension(), file, { TimeRange::between (start, end), offset }, false);
        }

        void removeAllClips()
        {
            for (auto* c : track (0).getClips())
                c->removeFromParentTrack();
        }

        // Written at 32 bits so that the tests below can compare rendered samples with rampValue
        // using exact equality.
        juce::File writeRampFile (const juce::String& name, double sampleRate, int numFrames)
        {
            juce::WavAudioFormat wav;
            const auto file = dir.getChildFile (name);
            writeAudioFile (wav, file, makeRamp (numFrames), sampleRate, 32);
            return file;
        }

        juce::File dir { juce::File::createTempFile ("dawAudioClip") };
    };
}

//==============================================================================
TEST_F (AudioClipFixture, ClipOfA44kFileIsHeardFromItsSampleAt48kAndMatchesTheSourceWithinMinus80dB)
{
    constexpr double sourceRate = 44100.0, deviceRate = 48000.0, hz = 441.0, clipStart = 0.5;
    juce::WavAudioFormat wav;
    const auto file = dir.getChildFile ("tone44.wav");
    ASSERT_TRUE (writeAudioFile (wav, file, makeCosines (2, sourceRate, hz, 2.0), sourceRate, 32));

    ASSERT_NE (insert (file, clipStart, clipStart + 2.0), nullptr);
    const auto out = renderAt (*edit, deviceRate, 0.0, 3.0);

    // The clip starts at 0.5 s, so sound should begin exactly at frame 24000 of the 48 kHz render.
    const int startSample = (int) std::llround (clipStart * deviceRate);
    EXPECT_EQ (firstSoundSample (out), startSample);

    // The source's own cosines at the device's sample times (away from the two ends, where the
    // interpolation sees silence beyond the file).
    double errorPower = 0.0, signalPower = 0.0;

    for (int ch = 0; ch < 2; ++ch)
    {
        // Compares from 8 frames after the start to 1.9 s * 48000 = 91200 frames after it.
        for (int i = startSample + 8; i < startSample + (int) (1.9 * deviceRate); ++i)
        {
            // The peak is 0.5 / (ch + 1), so 0.5 on the left and 0.25 on the right. Time is
            // counted from the clip's first device frame.
            const auto expected = 0.5 / (ch + 1) * std::cos (juce::MathConstants<double>::twoPi * hz * (i - startSample) / deviceRate);
            const auto error = out.getSample (ch, i) - expected;
            errorPower += error * error;
            signalPower += expected * expected;
        }
    }

    // The error-to-signal ratio in dB. Below -80 dB means the error energy is under one
    // hundred-millionth of the signal's.
    EXPECT_LT (10.0 * std::log10 (errorPower / signalPower), -80.0);
}

//==============================================================================
TEST_F (AudioClipFixture, EveryReadableFormatPlaysAtTheDeviceRate)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case { juce::String name; juce::AudioFormat* format; int bits; int channels; double rate; juce::AudioChannelSet layout; double toleranceDb; };
    // The tolerance is looser for 8-bit WAV (0.3 dB) and Vorbis (0.5 dB) than for the other cases
    // (0.05 dB).
    const std::vector<Case> cases {
        { "wav8.wav",         &wav,  8,  1, 44100.0, {}, 0.3 },
        { "wav16.wav",        &wav,  16, 2, 44100.0, {}, 0.05 },
        { "wav24.wav",        &wav,  24, 2, 48000.0, {}, 0.05 },
        { "wav32.wav",        &wav,  32, 2, 22050.0, {}, 0.05 },
        { "wavext51.wav",     &wav,  24, 6, 44100.0, juce::AudioChannelSet::create5point1(), 0.05 },
        { "wavextstereo.wav", &wav,  16, 2, 96000.0, juce::AudioChannelSet::stereo(), 0.05 },
        { "aiff16.aiff",      &aiff, 16, 2, 44100.0, {}, 0.05 },
        { "aiff24.aif",       &aiff, 24, 1, 32000.0, {}, 0.05 },
        { "flac16.flac",      &flac, 16, 2, 44100.0, {}, 0.05 },
        { "flac24.flac",      &flac, 24, 2, 48000.0, {}, 0.05 },
        { "vorbis.ogg",       &ogg,  16, 2, 44100.0, {}, 0.5 },
    };

    // Each case is placed 1.5 s after the last, so every render starts at a different edit time.
    double position = 0.0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        const auto file = dir.getChildFile (c.name);
        const auto source = makeCosines (c.channels, c.rate, 1000.0, 1.0);
        ASSERT_TRUE (writeAudioFile (*c.format, file, source, c.rate, c.bits, c.layout, c.format == &ogg ? 8 : 0));

        AudioFile audio (*engine, file);
        ASSERT_TRUE (audio.isValid());
        EXPECT_EQ (audio.getNumChannels(), c.channels);
        EXPECT_NEAR (audio.getLength(), 1.0, 0.01);

        removeAllClips();
        ASSERT_NE (insert (file, position, position + 1.0), nullptr);

        const auto out = renderAt (*edit, testSampleRate, position, position + 1.0);
        // 0.5 / sqrt(2), about 0.354, is the RMS of a cosine peaking at 0.5. For a mono file the
        // right channel is expected at the left's level; otherwise it is expected at half. Only
        // the first two channels are measured, including for the 5.1 file.
        const double expectedLeft = 0.5 / std::sqrt (2.0);
        const double expectedRight = c.channels == 1 ? expectedLeft : expectedLeft / 2.0;
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (out, 0, 2000, 40000)), juce::Decibels::gainToDecibels (expectedLeft), c.toleranceDb);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (out, 1, 2000, 40000)), juce::Decibels::gainToDecibels (expectedRight), c.toleranceDb);
        // Sound must start within two frames of the clip's start.
        EXPECT_LE (firstSoundSample (out), 2);
        position += 1.5;
    }
}

TEST_F (AudioClipFixture, Mp3PlaysThroughTheBuiltInDecoder)
{
    const auto file = dir.getChildFile ("tone.mp3");

    // A false result means no encoder was available, so the test is skipped rather than failed.
    if (! writeMp3File (file, makeCosines (2, 44100.0, 1000.0, 2.0), 44100.0))
        GTEST_SKIP() << "lame is not installed (script/setup installs it)";

    AudioFile audio (*engine, file);
    ASSERT_TRUE (audio.isValid());
    EXPECT_NEAR (audio.getLength(), 2.0, 0.1);

    ASSERT_NE (insert (file, 0.0, 2.0), nullptr);
    const auto out = renderAt (*edit, 48000.0, 0.0, 2.0);
    // At 48 kHz the window 12000 to 72000 spans 0.25 s to 1.5 s. Expected levels are 0.5 / sqrt(2)
    // on the left and 0.25 / sqrt(2) on the right.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (out, 0, 12000, 72000)), juce::Decibels::gainToDecibels (0.5 / std::sqrt (2.0)), 0.5);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (out, 1, 12000, 72000)), juce::Decibels::gainToDecibels (0.25 / std::sqrt (2.0)), 0.5);
}

//==============================================================================
TEST_F (AudioClipFixture, FilesDebianShipsPlayAtTheirOwnLevel)
{
    const juce::StringArray paths {
        "/usr/share/sounds/alsa/Front_Center.wav",
        "/usr/share/puredata/doc/sound/voice.wav",
        "/usr/share/puredata/doc/sound/bell.aiff",
        "/usr/share/lmms/samples/drums/kick01.ogg",
        "/usr/share/lmms/samples/waveforms/saw1.flac",
        "/usr/share/lmms/samples/bassloops/briff01.ogg",
        "/usr/share/sounds/freedesktop/stereo/bell.oga",
    };

    int played = 0;

    for (auto& path : paths)
    {
        SCOPED_TRACE (path.toStdString());
        const juce::File file (path);

        // Files not installed on this machine are skipped. The count check at the end requires at
        // least five of the seven to be present.
        if (! file.existsAsFile())
            continue;

        AudioFile audio (*engine, file);
        ASSERT_TRUE (audio.isValid());

        // The level the file has, read by its own format reader.
        auto reader = createAudioFileReader (engine->getAudioFormatManager(), file);
        ASSERT_NE (reader, nullptr);
        // Reads at most two seconds, in the file's own frames. A 5 s file at 48 kHz gives n =
        // 96000.
        const int n = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 2.0));
        juce::AudioBuffer<float> original ((int) reader->numChannels, n);
        reader->read (&original, 0, n, 0, true, true);
        const double length = n / reader->sampleRate;

        removeAllClips();
        ASSERT_NE (insert (file, 1.0, 1.0 + length), nullptr);

        // Renders once at the file's own rate and once at another rate: 48 kHz, or 44.1 kHz when
        // the file is already at 48 kHz. This means the rate conversion path is covered for every
        // file.
        for (double rate : { reader->sampleRate, reader->sampleRate == 48000.0 ? 44100.0 : 48000.0 })
        {
            const auto out = renderAt (*edit, rate, 1.0, 1.0 + length);
            // Only channel 0 is compared, against the RMS that the file's own reader gives.
            const auto expected = original.getRMSLevel (0, 0, n);
            ASSERT_GT (expected, 1.0e-4);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (out, 0, 0, out.getNumSamples())),
                         juce::Decibels::gainToDecibels (expected), 0.2);

            // Frame-exact comparison is done only without rate conversion, for WAV or AIFF files
            // with at most two channels, checking every 97th frame. Render frame i lines up with
            // file frame i because both the clip and the render start at 1.0 s.
            if (rate == reader->sampleRate && reader->numChannels <= 2 && file.hasFileExtension ("wav;aiff"))
                for (int i = 0; i < n; i += 97)
                    ASSERT_FLOAT_EQ (out.getSample (0, i), original.getSample (0, i));
        }

        ++played;
    }

    EXPECT_GE (played, 5) << "script/setup installs the packages that carry these files";
}

//==============================================================================
TEST_F (AudioClipFixture, BadFilesAreInvalidAndClipsOfThemStaySilent)
{
    juce::WavAudioFormat wav;
    const auto good = dir.getChildFile ("good.wav");
    ASSERT_TRUE (writeAudioFile (wav, good, makeCosines (2, 44100.0, 1000.0, 1.0), 44100.0, 16));

    const auto truncated = dir.getChildFile ("truncated.wav");
    juce::MemoryBlock bytes;
    good.loadFileAsData (bytes);
    // Keeps the first half of the good file's bytes.
    truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2);

    const auto empty = dir.getChildFile ("empty.wav");
    empty.create();
    const auto text = dir.getChildFile ("text.wav");
    text.replaceWithText ("RIFF? no, just words in a file that says it is a WAV.\n");
    const auto folder = dir.getChildFile ("folder.wav");
    folder.createDirectory();

    // missing.wav is never created, so the first case is a path with no file behind it.
    for (auto& bad : { dir.getChildFile ("missing.wav"), folder, empty, truncated, text })
    {
        SCOPED_TRACE (bad.getFileName().toStdString());
        EXPECT_FALSE (AudioFile (*engine, bad).isValid());
        EXPECT_EQ (engine->getAudioFileCache().getPlayable (bad), nullptr);

        // A clip state naming such a file (as a stored edit may) plays nothing and harms nothing.
        removeAllClips();
        // The result is not checked, because the clip may or may not be created for a bad file.
        // Either way the render must stay silent.
        insert (bad, 0.0, 1.0);
        EXPECT_EQ (firstSoundSample (renderAt (*edit, 48000.0, 0.0, 1.0)), -1);
    }

    EXPECT_TRUE (AudioFile (*engine, good).isValid());
}

//==============================================================================
TEST_F (AudioClipFixture, OffsetAndLoopChooseTheSourceFramesExactly)
{
    constexpr double rate = 44100.0;
    // Five seconds, or 220500 frames.
    const auto file = writeRampFile ("ramp.wav", rate, 5 * (int) rate);   // longer than one mapped window

    struct Case { const char* name; double offset; double loopStart; double loopLength; };
    const Case cases[] {
        { "offset only",       0.25, 0.0, 0.0 },
        { "loop from 1 s",     0.0,  1.0, 0.5 },
        { "loop with offset",  0.1,  2.0, 0.3 },
        { "loop past window",  0.0,  2.5, 1.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        removeAllClips();
        auto clip = insert (file, 1.0, 5.0, c.offset);
        ASSERT_NE (clip, nullptr);

        if (c.loopLength > 0)
            clip->setLoopRange ({ c.loopStart, c.loopStart + c.loopLength });

        const auto out = renderAt (*edit, rate, 0.0, 6.0);
        // The clip covers render frames 44100 to 220500.
        const auto clipStart = (juce::int64) (1.0 * rate), clipEnd = (juce::int64) (5.0 * rate);
        const auto offset = (juce::int64) std::llround (c.offset * rate);
        const auto loopStart = (juce::int64) std::llround (c.loopStart * rate);
        const auto loopLength = (juce::int64) std::llround (c.loopLength * rate);

        // Checks every seventh frame.
        for (juce::int64 i = 0; i < out.getNumSamples(); i += 7)
        {
            float expected = 0.0f;

            if (i >= clipStart && i < clipEnd)
            {
                const auto k = i - clipStart;
                // For "loop with offset", the offset is 4410, loopStart is 88200 and loopLength is
                // 13230. At k = 0 the source is 88200 + 4410 = 92610. At k = 8820 the sum reaches
                // 13230, so the modulo wraps the source back to 88200. Without a loop, the source
                // is simply offset + k.
                const auto source = loopLength > 0 ? loopStart + (offset + k) % loopLength : offset + k;
                // Source frames at or past the file's 220500 frames are expected to be silent.
                expected = source < 5 * (juce::int64) rate ? rampValue (source) : 0.0f;
            }

            ASSERT_EQ (out.getSample (0, (int) i), expected) << "at sample " << i;
        }
    }
}

TEST_F (AudioClipFixture, LoopInBeatsFollowsTheTempo)
{
    constexpr double rate = 44100.0;
    const auto file = writeRampFile ("ramp.wav", rate, 3 * (int) rate);
    auto clip = insert (file, 0.0, 3.0);
    // 120 bpm: one beat is half a second.
    clip->state.setProperty ("loopStartBeats", 1.0, nullptr);
    clip->state.setProperty ("loopLengthBeats", 1.0, nullptr);
    EXPECT_TRUE (clip->isLooping());
    // At 120 bpm, beat 1 falls at 0.5 s and one beat lasts 0.5 s.
    EXPECT_NEAR (clip->getLoopRange().getStart(), 0.5, 1.0e-9);
    EXPECT_NEAR (clip->getLoopRange().getLength(), 0.5, 1.0e-9);

    const auto out = renderAt (*edit, rate, 0.0, 3.0);
    const auto half = (int) (rate / 2);
    // With offset 0, the clip starts playing from the loop start, which is frame 22050.
    EXPECT_EQ (out.getSample (0, 0), rampValue (half));
    EXPECT_EQ (out.getSample (0, half + 10), rampValue (half + 10));
    // Frame 110253 is 110253 % 22050 = 3 frames into the loop, so the expected source frame is
    // 22050 + 3.
    EXPECT_EQ (out.getSample (0, 5 * half + 3), rampValue (half + 3));
}

TEST_F (AudioClipFixture, GainPanMuteAndFadesShapeTheLevel)
{
    constexpr double rate = 44100.0;
    juce::WavAudioFormat wav;
    const auto file = dir.getChildFile ("dc.wav");
    juce::AudioBuffer<float> dc (2, (int) (2 * rate));
    dc.clear();
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 0.5f, dc.getNumSamples());
    ASSERT_TRUE (writeAudioFile (wav, file, dc, rate, 32));

    auto clip = insert (file, 0.0, 2.0);
    auto levelAt = [&] (int channel, double time)
    {
        // Renders the whole two seconds again for each query and reads the single frame at the
        // given time.
        return renderAt (*edit, rate, 0.0, 2.0).getSample (channel, (int) std::llround (time * rate));
    };

    EXPECT_FLOAT_EQ (levelAt (0, 1.0), 0.5f);

    clip->setGainDB (-6.0f);
    // -6 dB is a gain of about 0.501, so the expected level is about 0.2506.
    EXPECT_NEAR (levelAt (0, 1.0), 0.5f * juce::Decibels::decibelsToGain (-6.0f), 1.0e-6);
    clip->setGainDB (0.0f);

    clip->setPan (-1.0f);
    // A hard left pan keeps the left channel at the full 0.5 and silences the right.
    EXPECT_FLOAT_EQ (levelAt (0, 1.0), 0.5f);
    EXPECT_FLOAT_EQ (levelAt (1, 1.0), 0.0f);
    clip->setPan (0.0f);

    clip->state.setProperty ("channels", "r", nullptr);
    EXPECT_FLOAT_EQ (levelAt (0, 1.0), 0.5f);
    clip->state.removeProperty ("channels", nullptr);

    clip->setFadeIn (0.5);
    clip->setFadeOut (1.0);
    // The fade-in covers 0 to 0.5 s, so at 0.25 s the linear gain is 0.5 and the level is 0.25.
    EXPECT_NEAR (levelAt (0, 0.25), 0.25f, 1.0e-3);     // half way into a linear fade in
    EXPECT_NEAR (levelAt (0, 0.75), 0.5f, 1.0e-6);
    // The fade-out covers the last 1.0 s, from 1.0 to 2.0 s. At 1.5 s the gain is 0.5.
    EXPECT_NEAR (levelAt (0, 1.5), 0.25f, 1.0e-3);      // half way through the fade out
    EXPECT_NEAR (levelAt (0, 0.0), 0.0f, 1.0e-6);

    clip->state.setProperty ("fadeInType", 2, nullptr);  // convex: sin
    // Half way into the fade-in, this curve gives sin(pi / 4), about 0.707, times 0.5, which is
    // about 0.354.
    EXPECT_NEAR (levelAt (0, 0.25), 0.5f * std::sin (juce::MathConstants<float>::pi / 4), 1.0e-3);

    // Fades longer than the clip are scaled down together.
    clip->setFadeIn (3.0);
    clip->setFadeOut (1.0);
    // 3 s + 1 s of fades on a 2 s clip are both scaled by 2 / 4, giving 1.5 s and 0.5 s.
    EXPECT_NEAR (clip->getFadeLengths().first, 1.5, 1.0e-9);
    EXPECT_NEAR (clip->getFadeLengths().second, 0.5, 1.0e-9);

    clip->setMuted (true);
    EXPECT_EQ (firstSoundSample (renderAt (*edit, rate, 0.0, 2.0)), -1);
}

TEST_F (AudioClipFixture, ClipStateFromTheApplicationPlaysAsItDescribes)
{
    constexpr double rate = 44100.0;
    const auto file = writeRampFile ("ramp.wav", rate, 3 * (int) rate);
    auto state = treeFromXml ("<AUDIOCLIP source='" + file.getFullPathName() + "' gain='-6.0' mute='0' loopStart='1.0' loopLength='0.5'"
                              " fadeIn='0.0' fadeOut='0.0' proxyAllowed='1'/>");
    // The clip covers 0.5 to 2.5 s and starts 0.2 s into the source. Its loop comes from the XML
    // properties loopStart and loopLength.
    auto clip = track (0).insertClipWithState (state, "state", TrackItem::Type::wave, { TimeRange::between (0.5, 2.5), 0.2 }, false, false);
    ASSERT_NE (clip, nullptr);

    const auto out = renderAt (*edit, rate, 0.0, 3.0);
    const auto gain = juce::Decibels::decibelsToGain (-6.0f);
    // In frames: start is 22050, the loop starts at 44100 and is 22050 long, and the offset is
    // 8820.
    const auto start = (juce::int64) (0.5 * rate), loopStart = (juce::int64) rate, loopLength = (juce::int64) (0.5 * rate);
    const auto offset = (juce::int64) std::llround (0.2 * rate);

    // The checked positions trace the wrap. k = 0 reads 44100 + 8820. k = 13230 wraps to the loop
    // start, 44100. k = 22050 reads 44100 + 8820 again. k = 83790 reads 44100 + 4410.
    for (juce::int64 k : { (juce::int64) 0, (juce::int64) 1000, loopLength - offset, loopLength, (juce::int64) (1.9 * rate) })
        EXPECT_FLOAT_EQ (out.getSample (0, (int) (start + k)), gain * rampValue (loopStart + (offset + k) % loopLength)) << k;

    // Frame 110251 lies just past the clip's end at 2.5 s.
    EXPECT_EQ (out.getSample (0, (int) (2.5 * rate) + 1), 0.0f);
}

//==============================================================================
TEST_F (AudioClipFixture, CompressedAndOtherRateFilesPlayStraightFromTheirFileWithNothingWritten)
{
    juce::FlacAudioFormat flac;
    const auto file = dir.getChildFile ("long.flac");
    ASSERT_TRUE (writeAudioFile (flac, file, makeCosines (2, 44100.0, 440.0, 4.0), 44100.0, 24));

    auto& cache = engine->getAudioFileCache();
    auto playable = cache.getPlayable (file);
    ASSERT_NE (playable, nullptr);
    EXPECT_FALSE (playable->isProxy);
    EXPECT_EQ (playable->file, file);
    EXPECT_EQ (playable->sampleRate, 44100.0);
    // Four seconds at 44.1 kHz is 176400 frames.
    EXPECT_EQ (playable->lengthInSamples, 4 * 44100);

    // Described once: asking again (or from another graph) gives the same.
    EXPECT_EQ (cache.getPlayable (file), playable);

    // Played at 48 kHz, decoded and converted as it plays: nothing is written anywhere.
    const auto temporary = engine->getTemporaryFileManager().getTempDirectory();
    // The files in the temporary folder are counted before and after a 48 kHz render, and the
    // count must not change.
    const auto filesBefore = countFilesWrittenByThisProcess (temporary);
    ASSERT_NE (insert (file, 0.0, 4.0), nullptr);
    const auto out = renderAt (*edit, 48000.0, 0.0, 4.0);
    EXPECT_EQ (countFilesWrittenByThisProcess (temporary), filesBefore);
    // The window covers frames 2000 to 190000 of the 192000-frame render.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (out, 0, 2000, 190000)), juce::Decibels::gainToDecibels (0.5 / std::sqrt (2.0)), 0.05);
    EXPECT_LE (firstSoundSample (out), 2);
}

TEST_F (AudioClipFixture, AFileCutShortWhilePlayingGoesSilentWithoutHarm)
{
    constexpr double rate = 44100.0;
    const auto file = writeRampFile ("ramp.wav", rate, 4 * (int) rate);
    ASSERT_NE (insert (file, 0.0, 4.0), nullptr);

    // One graph is prepared and reused for both plays, so the second play reads through the same
    // graph after the file has shrunk.
    RenderGraphOptions options;
    options.sampleRate = rate;
    options.usePlugins = false;
    auto graph = buildRenderGraph (*edit, options);
    graph->prepare();

    juce::AudioBuffer<float> out (2, (int) rate);
    auto playSecond = [&] (double start)
    {
        out.clear();
        RenderBlock block;
        block.output = &out;
        block.numSamples = out.getNumSamples();
        block.editTime = start;
        graph->process (block);
    };

    playSecond (0.0);
    EXPECT_EQ (out.getSample (0, 100), rampValue (100));

    // Another program cuts the file short in place, to about its first second.
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        // Cuts the file at a quarter of its bytes. For this four-second file, that leaves about
        // its first second.
        stream.setPosition (file.getSize() / 4);
        ASSERT_TRUE (stream.truncate().wasOk());
    }

    // 2.0 to 3.0 s lies wholly beyond the shortened file, so every frame of the block must be
    // zero.
    playSecond (2.0);
    EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f);
}

} // namespace daw::test
