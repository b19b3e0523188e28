#include "ClipsFixture.h"

using namespace clipstests;

namespace
{
    // Steps of 120 bpm up to beat 10, 60 bpm up to beat 13, then 240 bpm. A clip at protocol time
    // 0 starts at edit time 4 s, which is beat 8.
    const std::string tempoXml =
        "<TEMPOSEQUENCE><TEMPO startBeat=\\\"0\\\" bpm=\\\"120\\\" curve=\\\"1\\\"/>"
        "<TEMPO startBeat=\\\"10\\\" bpm=\\\"60\\\" curve=\\\"1\\\"/>"
        "<TEMPO startBeat=\\\"13\\\" bpm=\\\"240\\\" curve=\\\"1\\\"/>"
        "<TIMESIG numerator=\\\"4\\\" denominator=\\\"4\\\" startBeat=\\\"0\\\"/></TEMPOSEQUENCE>";

    std::string quoted (const std::string& text)
    {
        return juce::JSON::toString (juce::var (juce::String (text))).toStdString();
    }

    constexpr double onsetTolerance = 0.015;   // a block, plus the synthesiser's 64-sample steps

    struct ClipSoundTest : public ClipsFixture {};
}

TEST_F (ClipSoundTest, ANoteListSoundsAtItsBeatsUnderATempoSequenceWithSeveralSections)
{
    ASSERT_EQ (send (R"({"cmd":"setSongTempo","xml":")" + tempoXml + "\"}"), R"({"result": "ok"})");

    // Clip beats 0, 3 and 6 are song beats 8, 11 and 14: protocol times 0, 2 and 4.25 s.
    const auto clip = noteListClip ({ { 60, 0.0, 0.5 }, { 64, 3.0, 0.5 }, { 67, 6.0, 0.5 } }, 6.0);
    ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":0,"clip":)" + quoted (clip) + "}"), R"({"result": "ok"})");

    auto out = playSong (5.0);

    EXPECT_NEAR (onsetAfter (out, 0.0), 0.0, onsetTolerance);
    EXPECT_NEAR (onsetAfter (out, 0.5), 2.0, onsetTolerance);
    EXPECT_NEAR (onsetAfter (out, 2.75), 4.25, onsetTolerance);

    EXPECT_NEAR (tembrel::test::centsBetween (frequencyOfKey (60), pitchBetween (out, 0.02, 0.22)), 0.0, 3.0);
    EXPECT_NEAR (tembrel::test::centsBetween (frequencyOfKey (64), pitchBetween (out, 2.02, 2.45)), 0.0, 3.0);
    EXPECT_NEAR (tembrel::test::centsBetween (frequencyOfKey (67), pitchBetween (out, 4.27, 4.36)), 0.0, 5.0);

    // 0.5 beat at 120 bpm is 0.25 s; at 60 bpm 0.5 s.
    EXPECT_LT (levelBetween (out, 0.3, 1.9), 0.001);
    EXPECT_LT (levelBetween (out, 2.55, 4.2), 0.001);
}

TEST_F (ClipSoundTest, AMidiFileSoundsAtTheTimesOfItsOwnTempoMapUnderTheSongsTempoSequence)
{
    ASSERT_EQ (send (R"({"cmd":"setSongTempo","xml":")" + tempoXml + "\"}"), R"({"result": "ok"})");

    // 120 bpm for four beats, then 60: beats 0, 4 and 5 are 0, 2 and 3 s after the clip's start.
    auto file = makeMidiFile ({ { 0.0, 120.0 }, { 4.0, 60.0 } }, { { 60, 0.0, 0.5 }, { 64, 4.0, 0.5 }, { 67, 5.0, 0.5 } }, 1);
    ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":"b1","pos":0.5,"midi":")" + base64Of (file) + "\"}"),
               R"({"result": "ok"})");

    auto out = playSong (4.5);

    EXPECT_NEAR (onsetAfter (out, 0.0), 0.5, onsetTolerance);
    EXPECT_NEAR (onsetAfter (out, 1.0), 2.5, onsetTolerance);
    EXPECT_NEAR (onsetAfter (out, 3.1), 3.5, onsetTolerance);
    EXPECT_NEAR (tembrel::test::centsBetween (frequencyOfKey (64), pitchBetween (out, 2.55, 2.95)), 0.0, 3.0);
    EXPECT_LT (levelBetween (out, 0.8, 2.45), 0.001);

    // The clip is on the backing track, on its channel.
    auto* track = facade->getTrackById (2001);
    ASSERT_EQ (track->getNumClips(), 1);
    auto* midiClip = dynamic_cast<daw::MidiClip*> (track->getClips()[0]);
    ASSERT_NE (midiClip, nullptr);
    EXPECT_EQ (midiClip->getSequence().getMidiChannel().getChannelNumber(), 1);
    EXPECT_EQ (midiClip->getSequence().getNumNotes(), 3);
    EXPECT_EQ (midiClip->getColour(), track->getColour());
}

TEST_F (ClipSoundTest, ClearingOneSongTrackSilencesOnlyThatTrack)
{
    // MIDI 0 plays on synthesiser 0, MIDI 13 on synthesiser 1.
    const auto low = noteListClip ({ { 60, 0.0, 1.6 } }, 4.0);
    const auto high = noteListClip ({ { 72, 0.0, 1.6 } }, 4.0);
    ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":0,"clip":)" + quoted (low) + "}"), R"({"result": "ok"})");
    ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":13,"clip":)" + quoted (high) + "}"), R"({"result": "ok"})");

    auto both = playSong (1.0);
    const double levelOfBoth = levelBetween (both, 0.1, 0.7);
    EXPECT_LT (levelBetween (both, 0.82, 1.0), 0.0001);

    ASSERT_EQ (send (R"({"cmd":"clearSongClips","track":0})"), R"({"result": "ok"})");
    EXPECT_EQ (facade->getTrackById (0)->getNumClips(), 0);
    EXPECT_EQ (facade->getTrackById (13)->getNumClips(), 1);

    auto one = playSong (1.0);
    EXPECT_NEAR (tembrel::test::centsBetween (frequencyOfKey (72), pitchBetween (one, 0.1, 0.7)), 0.0, 3.0);

    // Two equally loud sines of different pitch: the one left has 1/sqrt(2) of their level.
    EXPECT_NEAR (levelBetween (one, 0.1, 0.7) / levelOfBoth, std::sqrt (0.5), 0.05);

    ASSERT_EQ (send (R"({"cmd":"clearSongClips","track":"all"})"), R"({"result": "ok"})");
    EXPECT_EQ (numClips (song()), 0);
    EXPECT_LT (levelBetween (playSong (1.0), 0.0, 1.0), 0.0001);
}
