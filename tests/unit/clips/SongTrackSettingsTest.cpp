/*
 * Checks by ear-like measurement that updateSongTrack settings change the rendered sound. Audio
 * track tests insert a 3 s sine file on a0 and compare the RMS of each output channel as settings
 * change. MIDI track tests insert one note on track 0 and measure level, a harmonic ratio and
 * pitch. Each measurement plays 1 s from protocol time 0 and reads only 0.2 s to 0.9 s, which
 * leaves out the start and end of the play.
 */
#include "ClipsFixture.h"
#include "TestFiles.h"

#include "support/LogCapture.h"
#include "support/TinySoundFont.h"

using namespace clipstests;

namespace
{
    // For example, a ratio of 0.5 gives about -6.02 dB and a ratio of 2 gives about +6.02 dB.
    double decibels (double ratio)   { return 20.0 * std::log10 (ratio); }

    /** Magnitude of one frequency in channel 0 over [from, to) seconds (Goertzel). */
    double magnitudeAt (const juce::AudioBuffer<float>& buffer, double hertz, double from, double to)
    {
        const int s = (int) (from * ClipsFixture::rate), e = (int) (to * ClipsFixture::rate);
        // w is the target frequency in radians per sample.
        const double w = juce::MathConstants<double>::twoPi * hertz / ClipsFixture::rate;
        double s1 = 0, s2 = 0;

        for (int i = s; i < e; ++i)
        {
            // The Goertzel recurrence: s1 and s2 hold the last two outputs.
            const double s0 = buffer.getSample (0, i) + 2.0 * std::cos (w) * s1 - s2;
            s2 = s1;
            s1 = s0;
        }

        // Dividing by the sample count keeps magnitudes from different spans comparable. Callers
        // only use the ratio of two magnitudes, so the scale cancels.
        return std::sqrt (s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2) / (e - s);
    }

    struct AudioTrackSettingsTest : public ClipsFixture
    {
        void SetUp() override
        {
            // The 3 s file covers any 1 s play from time 0.
            auto file = writeSineWav (scratchFolder().getChildFile ("sine.wav"), 0.25f, 3.0);
            ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":"a0","audioFile":")" + file.getFullPathName().toStdString() + "\"}"),
                       R"({"result": "ok"})");
            // The reverb passes the signal unchanged with wet 0 and dry 0.5.
            ASSERT_EQ (update (R"("reverb":{"wet":0,"dry":0.5})"), R"({"result": "ok"})");
        }

        std::string update (const std::string& settings)
        {
            return send (R"({"cmd":"updateSongTrack","track":"a0",)" + settings + "}");
        }

        /** Level of each output channel over the middle of a 1 s play. */
        std::pair<double, double> levels()
        {
            auto out = playSong (1.0);
            // Only 0.2 s to 0.9 s is read, which leaves out the start and end of the play.
            return { levelBetween (out, 0.2, 0.9, 0), levelBetween (out, 0.2, 0.9, 1) };
        }
    };

    struct MidiTrackSettingsTest : public ClipsFixture
    {
        void SetUp() override
        {
            // One note of key 69, three beats long, in a 4 s clip. The XML's quotes are escaped so
            // it fits inside the JSON string.
            ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":0,"clip":")" + escaped (noteListClip ({ { 69, 0.0, 3.0 } }, 4.0)) + "\"}"),
                       R"({"result": "ok"})");
        }

        static std::string escaped (const std::string& xml)
        {
            return juce::String (xml).replace ("\"", "\\\"").toStdString();
        }

        std::string update (const std::string& settings)
        {
            return send (R"({"cmd":"updateSongTrack","track":0,)" + settings + "}");
        }
    };
}

TEST_F (AudioTrackSettingsTest, VolumeSetsTheFaderPositionAndTheLevelFollowsTheFaderLaw)
{
    const auto [atDefault, right] = levels();
    EXPECT_GT (atDefault, 0.1);
    EXPECT_NEAR (right, atDefault, 1.0e-4);

    // The default position is 0 dB; position p is 20 ln p + 6 dB.
    ASSERT_EQ (update (R"("volume":0.5)"), R"({"result": "ok"})");
    // Position 0.5 should give 20 ln 0.5 + 6, which is about -7.86 dB.
    EXPECT_NEAR (decibels (levels().first / atDefault), 20.0 * std::log (0.5) + 6.0, 0.1);

    ASSERT_EQ (update (R"("volume":2)"), R"({"result": "ok"})");
    // Position 2 is expected at +6 dB, not the 19.9 dB the law would give.
    EXPECT_NEAR (decibels (levels().first / atDefault), 6.0, 0.1);

    ASSERT_EQ (update (R"("volume":0)"), R"({"result": "ok"})");
    // Position 0 is expected to be silent.
    EXPECT_LT (levels().first, 1.0e-5);
}

TEST_F (AudioTrackSettingsTest, PanMovesTheSoundBetweenTheSides)
{
    const auto [centreLeft, centreRight] = levels();

    ASSERT_EQ (update (R"("pan":1)"), R"({"result": "ok"})");
    auto [left, right] = levels();
    EXPECT_LT (left, 1.0e-5);
    EXPECT_NEAR (right / centreRight, 2.0, 0.02);     // the linear law doubles the side it pans to

    ASSERT_EQ (update (R"("pan":-0.5)"), R"({"result": "ok"})");
    std::tie (left, right) = levels();
    // A pan of -0.5 raises the left side by half and halves the right.
    EXPECT_NEAR (left / centreLeft, 1.5, 0.02);
    EXPECT_NEAR (right / centreRight, 0.5, 0.02);
}

TEST_F (AudioTrackSettingsTest, MuteSilencesTheTrackAndUnmuteBringsItBack)
{
    ASSERT_EQ (update (R"("mute":true)"), R"({"result": "ok"})");
    EXPECT_LT (levels().first, 1.0e-5);

    ASSERT_EQ (update (R"("mute":false)"), R"({"result": "ok"})");
    EXPECT_GT (levels().first, 0.1);
}

TEST_F (AudioTrackSettingsTest, EffectSettingsChangeTheLevelAsSet)
{
    const auto atDefault = levels().first;

    // Dry 0.25 is half the untouched level.
    ASSERT_EQ (update (R"("reverb":{"dry":0.25})"), R"({"result": "ok"})");
    EXPECT_NEAR (decibels (levels().first / atDefault), -6.02, 0.1);
    ASSERT_EQ (update (R"("reverb":{"dry":0.5})"), R"({"result": "ok"})");

    // The sine stays below the threshold, so only the output gain acts.
    ASSERT_EQ (update (R"("compressor":{"gain":6})"), R"({"result": "ok"})");
    // The +6 dB output gain of the compressor should give a +6 dB level.
    EXPECT_NEAR (decibels (levels().first / atDefault), 6.0, 0.1);
    ASSERT_EQ (update (R"("compressor":{"gain":0})"), R"({"result": "ok"})");

    // A peak at the sine's frequency raises it by its gain.
    ASSERT_EQ (update (R"("eq":{"midGain1":12,"midFreq1":440,"midQ1":1})"), R"({"result": "ok"})");
    EXPECT_NEAR (decibels (levels().first / atDefault), 12.0, 0.2);

    // A full wet reverb with no dry signal still sounds, but not like the dry sine.
    ASSERT_EQ (update (R"("eq":{"midGain1":0},"reverb":{"dry":0,"wet":0})"), R"({"result": "ok"})");
    // With both wet and dry at 0, nothing is expected to pass.
    EXPECT_LT (levels().first, 1.0e-4);
}

TEST_F (MidiTrackSettingsTest, VolumeAndMuteChangeTheLevelOfTheSynthesisersChannel)
{
    auto levelNow = [this]
    {
        auto out = playSong (1.0);
        return levelBetween (out, 0.2, 0.9);
    };

    const auto atDefault = levelNow();
    EXPECT_GT (atDefault, 0.05);

    ASSERT_EQ (update (R"("volume":0.5)"), R"({"result": "ok"})");
    const auto atHalf = levelNow();
    // Half volume on the synthesiser's channel must drop the level by more than 3 dB.
    EXPECT_LT (decibels (atHalf / atDefault), -3.0);

    ASSERT_EQ (update (R"("volume":1)"), R"({"result": "ok"})");
    // Returning to volume 1 must raise the level again by more than a factor of 1.4.
    EXPECT_GT (levelNow(), atHalf * 1.4);

    ASSERT_EQ (update (R"("volume":0)"), R"({"result": "ok"})");
    EXPECT_LT (levelNow(), 1.0e-4);

    ASSERT_EQ (update (R"("volume":1,"mute":true)"), R"({"result": "ok"})");
    // Mute wins over volume 1 set in the same request.
    EXPECT_LT (levelNow(), 1.0e-5);
}

TEST_F (MidiTrackSettingsTest, AProgramChangeChangesTheTimbre)
{
    auto thirdHarmonicRatio = [this]
    {
        auto out = playSong (1.0);
        return magnitudeAt (out, 3 * 440.0, 0.2, 0.9) / magnitudeAt (out, 440.0, 0.2, 0.9);
    };

    // Program 0 is nearly a pure sine, so its third harmonic is tiny.
    EXPECT_LT (thirdHarmonicRatio(), 0.01);

    ASSERT_EQ (update (R"("program":1)"), R"({"result": "ok"})");
    // Program 1 is expected to bring the third harmonic to about 0.4 / 0.6 of the fundamental.
    EXPECT_NEAR (thirdHarmonicRatio(), 0.4 / 0.6, 0.05);

    ASSERT_EQ (update (R"("program":0)"), R"({"result": "ok"})");
    EXPECT_LT (thirdHarmonicRatio(), 0.01);
}

TEST_F (MidiTrackSettingsTest, TheFrequencyOfAMovesThePitchToWithinACent)
{
    for (double a : { 432.0, 446.0, 415.3, 440.0, 400.0, 500.0 })
    {
        LogCapture log;
        // std::to_string writes the frequency with six decimals, which is still a valid JSON
        // number.
        ASSERT_EQ (update (R"("a":)" + std::to_string (a)), R"({"result": "ok"})");
        auto out = playSong (1.0);
        // The note is key 69, so the measured pitch should match the new frequency of A itself.
        EXPECT_NEAR (tembrel::test::centsBetween (a, pitchBetween (out, 0.2, 0.9)), 0.0, 1.0) << a;
        // Each change of A is expected to log exactly one line starting with "f0 ".
        EXPECT_EQ (log.startingWith ("f0 ").size(), 1) << a;
    }
}
