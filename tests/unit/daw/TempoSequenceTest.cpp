/*
 * Tests the edit's tempo sequence: converting between beats and seconds under constant, stepped,
 * ramped and curved tempos and time signatures. Most cases run from a table of XML cases. It also
 * checks bpm clamping, defaults for an empty tree, and that direct tree changes are seen at once.
 * The rest covers which clips move when the tempo changes, and moving a Position through the
 * internal sequence by beats and by seconds.
 */
#include "DawTestHelpers.h"

namespace daw::test
{

namespace
{
    // A sequence as XML, plus one beat and the time it must fall at; both directions are checked.
    struct TempoCase
    {
        const char* xml;
        double beat, seconds;
    };

    class TempoConversions : public EditFixture, public ::testing::WithParamInterface<TempoCase> {};
}

TEST_P (TempoConversions, BeatsAndSecondsConvertBothWays)
{
    const auto& c = GetParam();
    edit->tempoSequence.setState (treeFromXml (c.xml), false);

    // Both conversions must agree to 1e-6, so each case checks that the mapping inverts.
    EXPECT_NEAR (edit->tempoSequence.toTime (BeatPosition::fromBeats (c.beat)).inSeconds(), c.seconds, 1.0e-6);
    EXPECT_NEAR (edit->tempoSequence.toBeats (TimePosition::fromSeconds (c.seconds)).inBeats(), c.beat, 1.0e-6);
}

// Ramp from 60 to 120 over one beat: four sub-sections at 60, 75, 90 and 105 bpm.
static const double rampOneBeat = 0.25 * (60.0 / 60.0 + 60.0 / 75.0 + 60.0 / 90.0 + 60.0 / 105.0);

// At 120 bpm, 4 beats take 2 s, and beat -2 falls at -1 s before the first tempo. With 120 then 60
// from beat 4, beat 6 is at 2 + 2 = 4 s. A first tempo with curve -1 jumps straight to the next
// one: 2 beats at 120 take 1 s. Tempos with no curve attribute ramp, matching rampOneBeat, and two
// more beats at 120 add 1 s. Under 6/8, 3 eighths at 120 last 0.75 s.
INSTANTIATE_TEST_SUITE_P (Daw, TempoConversions, ::testing::Values (
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/></TEMPOSEQUENCE>", 4.0, 2.0 },
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='60' curve='1'/></TEMPOSEQUENCE>", 1.0, 1.0 },
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/></TEMPOSEQUENCE>", -2.0, -1.0 },
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/><TEMPO startBeat='4' bpm='60' curve='1'/></TEMPOSEQUENCE>", 6.0, 4.0 },
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/><TEMPO startBeat='4' bpm='60' curve='1'/></TEMPOSEQUENCE>", -1.0, -0.5 },
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='60' curve='-1'/><TEMPO startBeat='2' bpm='120' curve='1'/></TEMPOSEQUENCE>", 2.0, 1.0 },
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='60'/><TEMPO startBeat='1' bpm='120'/></TEMPOSEQUENCE>", 1.0, rampOneBeat },
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='60'/><TEMPO startBeat='1' bpm='120'/></TEMPOSEQUENCE>", 3.0, rampOneBeat + 1.0 },
    // By default a beat follows the time signature's denominator: an eighth at 120 bpm lasts 0.25 s.
    TempoCase { "<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/><TIMESIG numerator='6' denominator='8' startBeat='0'/></TEMPOSEQUENCE>", 3.0, 0.75 }
));

TEST (DawTempo, QuarterNoteBeatsIgnoreTheTimeSignature)
{
    struct QuarterNotes : public EngineBehaviour
    {
        // With this set to false, a beat is a quarter note whatever the time signature says.
        bool lengthOfOneBeatDependsOnTimeSignature() override   { return false; }
    };

    juce::ScopedJuceInitialiser_GUI init;
    Engine engine ("DawTests", nullptr, std::make_unique<QuarterNotes>());
    auto edit = createTestEdit (engine);
    edit->tempoSequence.setState (treeFromXml ("<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/>"
                                               "<TIMESIG numerator='6' denominator='8' startBeat='0'/></TEMPOSEQUENCE>"), false);

    // Three quarter notes at 120 bpm last 1.5 s, not the 0.75 s they would take under 6/8 beats.
    EXPECT_NEAR (edit->tempoSequence.toTime (BeatPosition::fromBeats (3.0)).inSeconds(), 1.5, 1.0e-9);
}

TEST_F (EditFixture, CurvedRampsLieBetweenJumpAndHoldAndBendWithTheCurve)
{
    // 60 to 120 bpm over 4 beats: a jump makes those beats last 2 s, holding makes them last 4 s;
    // a positive curve holds the slow tempo longer, so the beats take longer.
    double previous = 0.0;

    for (double curve : { -1.0, -0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 0.75, 1.0 })
    {
        // The tree is rebuilt each round; the curve goes on the first tempo, which shapes the ramp
        // up to the second.
        auto tree = treeFromXml ("<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='60'/><TEMPO startBeat='4' bpm='120' curve='1'/></TEMPOSEQUENCE>");
        tree.getChild (0).setProperty ("curve", curve, nullptr);
        edit->tempoSequence.setState (tree, false);

        const double t = edit->tempoSequence.toTime (BeatPosition::fromBeats (4.0)).inSeconds();
        EXPECT_GE (t, 2.0 - 1.0e-9) << curve;
        EXPECT_LE (t, 4.0 + 1.0e-9) << curve;
        // Each step up in curve must make the four beats last strictly longer.
        EXPECT_GT (t, previous) << curve;
        previous = t;
    }
}

TEST_F (EditFixture, NewEditHoldsOneTempoAt120AndFourFour)
{
    ASSERT_EQ (edit->tempoSequence.getNumTempos(), 1);
    EXPECT_DOUBLE_EQ (edit->tempoSequence.getTempo (0)->getBpm(), 120.0);
    EXPECT_DOUBLE_EQ (edit->tempoSequence.getTempo (0)->getCurve(), 1.0);
    EXPECT_EQ (edit->tempoSequence.getTimeSig (0)->getNumerator(), 4);
}

TEST_F (EditFixture, SetBpmIsClampedAndSeenAtOnce)
{
    auto* tempo = edit->tempoSequence.getTempo (0);

    // No refresh call comes between setting the bpm and converting: one beat at 60 bpm lasts 1 s
    // at once.
    tempo->setBpm (60.0);
    EXPECT_NEAR (edit->tempoSequence.toTime (BeatPosition::fromBeats (1.0)).inSeconds(), 1.0, 1.0e-9);

    tempo->setBpm (10.0);
    // Bpm is clamped to the range 20 to 300.
    EXPECT_DOUBLE_EQ (tempo->getBpm(), 20.0);

    tempo->setBpm (400.0);
    EXPECT_DOUBLE_EQ (tempo->getBpm(), 300.0);
}

TEST_F (EditFixture, EmptyTempoTreeGetsDefaultsAndFirstChangesStartAtZero)
{
    edit->tempoSequence.getTempo (0)->setBpm (90.0);
    edit->tempoSequence.setState (treeFromXml ("<TEMPOSEQUENCE/>"), false);

    ASSERT_EQ (edit->tempoSequence.getNumTempos(), 1);
    // An empty tree still leaves one tempo and one time signature, and the tempo keeps the 90 bpm
    // set before.
    EXPECT_DOUBLE_EQ (edit->tempoSequence.getTempo (0)->getBpm(), 90.0);
    EXPECT_EQ (edit->tempoSequence.getNumTimeSigs(), 1);

    edit->tempoSequence.setState (treeFromXml ("<TEMPOSEQUENCE><TEMPO startBeat='3' bpm='100'/><TEMPO startBeat='1' bpm='50'/></TEMPOSEQUENCE>"), false);
    // Given tempos at beats 3 and 1, the result starts at 0 and 1: the first listed tempo moves to
    // beat 0, and the list is kept in beat order.
    EXPECT_DOUBLE_EQ (edit->tempoSequence.getTempo (0)->getStartBeat().inBeats(), 0.0);
    EXPECT_DOUBLE_EQ (edit->tempoSequence.getTempo (1)->getStartBeat().inBeats(), 1.0);
}

TEST_F (EditFixture, DirectTreeChangesAreSeenByTheNextConversion)
{
    edit->tempoSequence.getState().getChildWithName ("TEMPO").setProperty ("bpm", 60.0, nullptr);
    // Two beats at 60 bpm last 2 s, straight after the tree was edited directly.
    EXPECT_NEAR (edit->tempoSequence.toTime (BeatPosition::fromBeats (2.0)).inSeconds(), 2.0, 1.0e-9);
}

TEST_F (EditFixture, RemappingKeepsMidiClipsOnTheirBeats)
{
    auto clip = track (0).insertClipWithState ({}, "m", TrackItem::Type::midi, { TimeRange::between (2.0, 4.0), 0.0 }, false, false);
    ASSERT_NE (clip, nullptr);

    // With true, the clip keeps its beats 4 to 8, which fall at 4 to 8 s at 60 bpm.
    edit->tempoSequence.setState (treeFromXml ("<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='60' curve='1'/></TEMPOSEQUENCE>"), true);
    EXPECT_NEAR (clip->getPosition().time.start, 4.0, 1.0e-9);
    EXPECT_NEAR (clip->getPosition().time.end, 8.0, 1.0e-9);

    edit->tempoSequence.getTempo (0)->setBpm (120.0);
    // setBpm moves clips too: at 120 bpm, beat 4 is back at 2 s.
    EXPECT_NEAR (clip->getPosition().time.start, 2.0, 1.0e-9);
}

TEST_F (EditFixture, AbsoluteTimeClipsAndPlainWaveClipLengthsStayPut)
{
    auto fixed = track (0).insertClipWithState (treeFromXml ("<MIDICLIP sync='1'/>"), "f", TrackItem::Type::midi,
                                                { TimeRange::between (2.0, 4.0), 0.0 }, false, false);
    auto wave = track (0).insertClipWithState (treeFromXml ("<AUDIOCLIP/>"), "w", TrackItem::Type::wave,
                                               { TimeRange::between (6.0, 7.0), 0.0 }, false, false);

    edit->tempoSequence.getTempo (0)->setBpm (60.0);

    EXPECT_DOUBLE_EQ (fixed->getPosition().time.start, 2.0);
    // The wave clip's start keeps its beat: at 120 bpm, 6 s is beat 12, which falls at 12 s under
    // 60 bpm. Its length stays 1 s, and the clip with sync='1' stays at 2 s.
    EXPECT_NEAR (wave->getPosition().time.start, 12.0, 1.0e-9);
    EXPECT_NEAR (wave->getPosition().getLength().inSeconds(), 1.0, 1.0e-9);
}

TEST_F (EditFixture, InternalSequencePositionsMoveAlongTheMap)
{
    // Eight beats at 120 bpm take 4 s; after that, each beat takes 1 s.
    edit->tempoSequence.setState (treeFromXml ("<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/><TEMPO startBeat='8' bpm='60' curve='1'/></TEMPOSEQUENCE>"), false);

    tempo::Sequence::Position pos (edit->tempoSequence.getInternalSequence());
    pos.setPPQTime (8.0);
    EXPECT_NEAR (pos.getTime().inSeconds(), 4.0, 1.0e-9);

    pos.add (BeatDuration::fromBeats (2.0));
    // Two beats at 60 bpm add 2 s.
    EXPECT_NEAR (pos.getTime().inSeconds(), 6.0, 1.0e-9);

    pos.set (TimePosition::fromSeconds (1.0));
    pos.add (TimeDuration::fromSeconds (4.0));
    pos.add (BeatDuration::fromBeats (-1.0));     // beat 9 at 60 bpm back to beat 8
    // From 1 s, adding 4 s reaches 5 s, which is beat 9; one beat back is beat 8, at 4 s.
    EXPECT_NEAR (pos.getTime().inSeconds(), 4.0, 1.0e-9);

    pos.setPPQTime (-4.0);
    // Before beat 0 the first tempo carries on: -4 beats at 120 bpm is -2 s.
    EXPECT_NEAR (pos.getTime().inSeconds(), -2.0, 1.0e-9);
}

} // namespace daw::test
