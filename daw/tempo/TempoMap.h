#pragma once

#include "daw/TimeTypes.h"

#include <vector>

namespace daw::tempo
{

struct TempoChange      { double startBeat = 0.0, bpm = 120.0, curve = 0.0; };
struct TimeSigChange    { double startBeat = 0.0; int numerator = 4, denominator = 4; };

/** A tempo map: tempo and time-signature changes cut into sections of constant tempo, with
    conversions between beats and seconds. Ramps are not integrated exactly: the span to the next
    tempo change is cut into equal sub-sections, each at the bpm of the curve at its start.

    An immutable value once built, so it may be copied to other threads. */
class Sequence
{
public:
    struct Section
    {
        double startBeat = 0.0, startTime = 0.0, secondsPerBeat = 0.5, bpm = 120.0;
        int denominator = 4;
    };

    Sequence();
    Sequence (std::vector<TempoChange>, std::vector<TimeSigChange>, bool beatLengthDependsOnTimeSig);

    double toTime (double beats) const noexcept;
    double toBeats (double seconds) const noexcept;
    double getBpmAtTime (double seconds) const noexcept;

    TimePosition toTime (BeatPosition b) const noexcept   { return TimePosition::fromSeconds (toTime (b.inBeats())); }
    BeatPosition toBeats (TimePosition t) const noexcept  { return BeatPosition::fromBeats (toBeats (t.inSeconds())); }

    const std::vector<Section>& getSections() const noexcept  { return sections; }

    /** A point on the map that can be moved by beats or by time, always along the map. */
    class Position
    {
    public:
        explicit Position (const Sequence& s) noexcept : sequence (&s) {}

        void setPPQTime (double quarterNotes) noexcept     { time = sequence->toTime (quarterNotes); }
        void set (TimePosition t) noexcept                 { time = t.inSeconds(); }
        void set (BeatPosition b) noexcept                 { time = sequence->toTime (b.inBeats()); }
        void add (BeatDuration d) noexcept                 { time = sequence->toTime (sequence->toBeats (time) + d.inBeats()); }
        void add (TimeDuration d) noexcept                 { time += d.inSeconds(); }

        TimePosition getTime() const noexcept              { return TimePosition::fromSeconds (time); }

    private:
        const Sequence* sequence;
        double time = 0.0;
    };

private:
    std::vector<Section> sections;

    const Section& lastSectionWhere (bool (*startsBy) (const Section&, double), double) const noexcept;
    const Section& sectionForBeat (double beats) const noexcept;
    const Section& sectionForTime (double seconds) const noexcept;
};

} // namespace daw::tempo
