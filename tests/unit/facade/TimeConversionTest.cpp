/*
 * Checks how request positions in beats, seconds and milliseconds become times in the listener
 * edit. The fixture reaches that edit through listener(), and setBpm changes only its first tempo,
 * so each test sets the tempo before it converts. toSeconds, toBeats and toMilliseconds convert
 * between units. makeTempoPosition and advanceTempoPosition step across tempo changes.
 * toEditSeconds and the lead-in functions shift protocol time by the lead-in and hold the result
 * to the edit's length limit.
 */
#include "FacadeFixture.h"

#include <limits>

#include "engine/TimeConversion.h"

using namespace facadetests;

namespace
{
    // Fixture whose conversions all read the listener edit's tempo sequence.
    struct TimeConversionTest : public FacadeFixture
    {
        daw::Edit& listener()   { return facade->listener(); }

        // Sets only the first tempo, so a tempo inserted later keeps its own rate, and conversions
        // see the new value at once.
        void setBpm (double bpm)   { listener().tempoSequence.getTempo (0)->setBpm (bpm); }
    };

    // Shorthand for a Position with the given value and unit.
    Position at (double value, TimeUnit unit)   { return { value, unit }; }
}

// At 60 bpm a beat lasts one second, so beats, seconds and milliseconds divided by 1000 all give
// the same number, and negative positions come back negative.
TEST_F (TimeConversionTest, EveryUnitToSecondsAtSixtyBeatsPerMinute)
{
    struct Case { Position position; double seconds; };
    const Case cases[] = {
        { at (0.0, TimeUnit::beats), 0.0 },       { at (0.0, TimeUnit::seconds), 0.0 },
        { at (0.0, TimeUnit::milliseconds), 0.0 }, { at (1.0, TimeUnit::beats), 1.0 },
        { at (8.0, TimeUnit::beats), 8.0 },       { at (1500.0, TimeUnit::milliseconds), 1.5 },
        { at (12.5, TimeUnit::seconds), 12.5 },   { at (-1.0, TimeUnit::seconds), -1.0 },
        { at (-5.0, TimeUnit::seconds), -5.0 },   { at (-250.0, TimeUnit::milliseconds), -0.25 },
        { at (-2.0, TimeUnit::beats), -2.0 },
    };

    for (auto& c : cases)
        EXPECT_DOUBLE_EQ (toSeconds (c.position, listener()), c.seconds) << c.position.toString();
}

TEST_F (TimeConversionTest, BeatsFollowTheTempo)
{
    setBpm (120.0);
    EXPECT_DOUBLE_EQ (toSeconds (at (1.0, TimeUnit::beats), listener()), 0.5);
    EXPECT_DOUBLE_EQ (toSeconds (at (4.0, TimeUnit::beats), listener()), 2.0);
    EXPECT_DOUBLE_EQ (toSeconds (at (-1.0, TimeUnit::beats), listener()), -0.5);   // first section's tempo
    // At 120 bpm there are two beats per second, so 1.5 s is 3 beats.
    EXPECT_DOUBLE_EQ (toBeats (at (1.5, TimeUnit::seconds), listener()), 3.0);
    EXPECT_DOUBLE_EQ (toBeats (at (500.0, TimeUnit::milliseconds), listener()), 1.0);
    EXPECT_DOUBLE_EQ (toMilliseconds (at (1.0, TimeUnit::beats), listener()), 500.0);
    EXPECT_DOUBLE_EQ (toMilliseconds (at (1.5, TimeUnit::seconds), listener()), 1500.0);
    EXPECT_DOUBLE_EQ (toMilliseconds (at (7.0, TimeUnit::milliseconds), listener()), 7.0);
}

TEST_F (TimeConversionTest, ATempoChangeCountsAtOnce)
{
    EXPECT_DOUBLE_EQ (toSeconds (at (2.0, TimeUnit::beats), listener()), 2.0);
    // Quadrupling the tempo shortens 2 beats from 2 s to 0.5 s with nothing done between setting
    // the tempo and converting.
    setBpm (240.0);
    EXPECT_DOUBLE_EQ (toSeconds (at (2.0, TimeUnit::beats), listener()), 0.5);
}

TEST_F (TimeConversionTest, TempoPositionsMoveInTheTempoOfWhereTheyAre)
{
    // 120 bpm for the first 4 beats (2 s), then 60 bpm.
    setBpm (120.0);
    listener().tempoSequence.insertTempo (daw::BeatPosition::fromBeats (4.0), 60.0, 1.0f);

    // Beat 2 lies in the 120 bpm section, so it falls at 1 s, and no lead-in is added here.
    auto p = makeTempoPosition (at (2.0, TimeUnit::beats), listener());
    EXPECT_DOUBLE_EQ (p.getTime().inSeconds(), 1.0);

    // The 4 s lead-in moves the position to edit time 5 s, past the change at 2 s, so the next
    // beat takes a full second at 60 bpm.
    p.add (daw::TimeDuration::fromSeconds (leadInSeconds));
    EXPECT_DOUBLE_EQ (p.getTime().inSeconds(), 5.0);

    advanceTempoPosition (p, at (1.0, TimeUnit::beats));
    EXPECT_DOUBLE_EQ (p.getTime().inSeconds(), 6.0);
    // Millisecond and second steps are added as plain time, whatever the tempo.
    advanceTempoPosition (p, at (250.0, TimeUnit::milliseconds));
    EXPECT_DOUBLE_EQ (p.getTime().inSeconds(), 6.25);
    advanceTempoPosition (p, at (0.5, TimeUnit::seconds));
    EXPECT_DOUBLE_EQ (p.getTime().inSeconds(), 6.75);

    // Positions given in seconds or milliseconds ignore the tempo when they become tempo
    // positions.
    EXPECT_DOUBLE_EQ (makeTempoPosition (at (3.0, TimeUnit::seconds), listener()).getTime().inSeconds(), 3.0);
    EXPECT_DOUBLE_EQ (makeTempoPosition (at (300.0, TimeUnit::milliseconds), listener()).getTime().inSeconds(), 0.3);
}

TEST_F (TimeConversionTest, TextFormHasSixDecimalsAndTheUnitWord)
{
    EXPECT_EQ (at (0.0, TimeUnit::seconds).toString(), "0.000000 s");
    EXPECT_EQ (at (12.5, TimeUnit::seconds).toString(), "12.500000 s");
    EXPECT_EQ (at (8.0, TimeUnit::beats).toString(), "8.000000 beats");
    EXPECT_EQ (at (-1500.0, TimeUnit::milliseconds).toString(), "-1500.000000 ms");
}

TEST_F (TimeConversionTest, RequestedPositionsBecomeEditTimesHeldToTheEditsLimits)
{
    const auto limit = daw::maximumEditLengthSeconds;
    const auto intMax = (double) std::numeric_limits<int>::max();
    const auto int64Min = (double) std::numeric_limits<juce::int64>::min();

    struct Case { Position position; double editSeconds; };
    // Positions in range are shifted by the 4 s lead-in, so -5 s gives -1 s and 2 beats at 60 bpm
    // give 6 s. Anything past the edit's length, including ±1e308 in any unit and the int and
    // int64 extremes, is held to ±limit.
    const Case cases[] = {
        { at (0.0, TimeUnit::seconds), 4.0 },          { at (-5.0, TimeUnit::seconds), -1.0 },
        { at (1500.0, TimeUnit::milliseconds), 5.5 },  { at (2.0, TimeUnit::beats), 6.0 },
        { at (796014.0, TimeUnit::seconds), limit },   { at (1e15, TimeUnit::seconds), limit },
        { at (1e308, TimeUnit::seconds), limit },      { at (-1e308, TimeUnit::seconds), -limit },
        { at (1e308, TimeUnit::milliseconds), limit }, { at (-1e308, TimeUnit::milliseconds), -limit },
        { at (1e308, TimeUnit::beats), limit },        { at (-1e308, TimeUnit::beats), -limit },
        { at (intMax, TimeUnit::beats), limit },       { at (int64Min, TimeUnit::milliseconds), -limit },
    };

    for (auto& c : cases)
        EXPECT_DOUBLE_EQ (toEditSeconds (c.position, listener()), c.editSeconds) << c.position.toString();

    // Slow enough that a huge beat count overflows to infinity before it is held.
    setBpm (20.0);
    EXPECT_DOUBLE_EQ (toEditSeconds (at (1e308, TimeUnit::beats), listener()), limit);
    EXPECT_DOUBLE_EQ (toEditSeconds (at (-1e308, TimeUnit::beats), listener()), -limit);
}

// One adds the 4 s lead-in and the other takes it away, so each pair is checked both ways; edit
// time 0 is protocol time -4 s.
TEST (LeadIn, ProtocolAndEditTimesConvertBothWays)
{
    struct Case { double protocolSeconds; double editSeconds; };
    const Case cases[] = { { 0.0, 4.0 }, { -4.0, 0.0 }, { -5.0, -1.0 }, { 1.5, 5.5 }, { 3600.0, 3604.0 } };

    for (auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (protocolToEditSeconds (c.protocolSeconds), c.editSeconds) << c.protocolSeconds;
        EXPECT_DOUBLE_EQ (editToProtocolSeconds (c.editSeconds), c.protocolSeconds) << c.editSeconds;
    }
}
