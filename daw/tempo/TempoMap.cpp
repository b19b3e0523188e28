/*
 * Turns lists of tempo and time-signature changes into ascending sections of constant seconds per
 * beat, and converts between beats and seconds inside them. Tempo changes are sorted,
 * deduplicated, pinned to beat 0 and have each ramp cut into steps; the beats where either kind of
 * change starts are merged, and each section's start time is summed from the one before.
 */
#include "daw/tempo/TempoMap.h"
#include "daw/tempo/TempoCurve.h"

#include <algorithm>
#include <cmath>

namespace daw::tempo
{

namespace
{
    struct Boundary { double beat, bpm; };

    /** Where the tempo changes, in beats, with the bpm that holds from there on. */
    std::vector<Boundary> makeTempoBoundaries (std::vector<TempoChange> tempos)
    {
        // Stable, so among changes on one beat the input order decides which one is last.
        std::stable_sort (tempos.begin(), tempos.end(),
                          [] (const TempoChange& a, const TempoChange& b) { return a.startBeat < b.startBeat; });

        // Of several changes on one beat the last one wins.
        std::vector<TempoChange> unique;
        for (auto& t : tempos)
        {
            if (! unique.empty() && unique.back().startBeat == t.startBeat)
                unique.back() = t;
            else
                unique.push_back (t);
        }

        // With no changes at all a default TempoChange (beat 0, 120 bpm) is used, so the result is
        // never empty.
        if (unique.empty())
            unique.push_back ({});

        unique.front().startBeat = 0.0;

        std::vector<Boundary> result;

        for (size_t i = 0; i < unique.size(); ++i)
        {
            const auto& t = unique[i];

            if (i + 1 == unique.size())
            {
                result.push_back ({ t.startBeat, t.bpm });
                break;
            }

            const auto& next = unique[i + 1];
            const double span = next.startBeat - t.startBeat;

            // A span of 0 or less can remain only when moving the first change to beat 0 leaves
            // the next one at or before it.
            if (t.bpm == next.bpm || t.curve >= 1.0 || span <= 0.0)
            {
                result.push_back ({ t.startBeat, t.bpm });
                continue;
            }

            if (t.curve <= -1.0)
            {
                result.push_back ({ t.startBeat, next.bpm });
                continue;
            }

            // One sub-section per quarter beat, at least 1 and at most 100: a 2-beat ramp gives 8
            // steps of 0.25 beats, a 30-beat ramp 100 steps of 0.3 beats.
            const int numSub = std::clamp ((int) std::trunc (4.0 * span), 1, 100);

            for (int s = 0; s < numSub; ++s)
            {
                const double b = t.startBeat + span * s / numSub;
                result.push_back ({ b, getBpmOnCurve (t.startBeat, t.bpm, next.startBeat, next.bpm, t.curve, b) });
            }
        }

        return result;
    }
}

Sequence::Sequence() : Sequence ({ TempoChange { 0.0, 120.0, 1.0 } }, { TimeSigChange {} }, false) {}

Sequence::Sequence (std::vector<TempoChange> tempos, std::vector<TimeSigChange> sigs, bool beatLengthDependsOnTimeSig)
{
    auto tempoBoundaries = makeTempoBoundaries (std::move (tempos));

    std::stable_sort (sigs.begin(), sigs.end(),
                      [] (const TimeSigChange& a, const TimeSigChange& b) { return a.startBeat < b.startBeat; });
    if (sigs.empty())
        sigs.push_back ({});
    sigs.front().startBeat = 0.0;

    std::vector<double> beats;
    for (auto& b : tempoBoundaries)  beats.push_back (b.beat);
    for (auto& s : sigs)             beats.push_back (s.startBeat);
    std::sort (beats.begin(), beats.end());
    beats.erase (std::unique (beats.begin(), beats.end()), beats.end());

    size_t ti = 0, si = 0;
    double time = 0.0;

    for (auto beat : beats)
    {
        while (ti + 1 < tempoBoundaries.size() && tempoBoundaries[ti + 1].beat <= beat)  ++ti;
        while (si + 1 < sigs.size() && sigs[si + 1].startBeat <= beat)                  ++si;

        Section s;
        s.startBeat = beat;
        s.bpm = tempoBoundaries[ti].bpm;
        s.denominator = std::max (1, sigs[si].denominator);
        // When the beat length follows the signature, bpm counts quarter notes per minute and a
        // beat is a 1/denominator note: 120 bpm in x/8 gives 240 / 960 = 0.25 s.
        s.secondsPerBeat = beatLengthDependsOnTimeSig ? 240.0 / (s.bpm * s.denominator)
                                                      : 60.0 / s.bpm;

        if (! sections.empty())
        {
            const auto& prev = sections.back();
            // Each start time is the previous start plus the previous section's beats at its rate:
            // beat 4 after 120 bpm from beat 0 starts at 2 s.
            time = prev.startTime + (beat - prev.startBeat) * prev.secondsPerBeat;
        }

        s.startTime = time;
        sections.push_back (s);
    }
}

const Sequence::Section& Sequence::lastSectionWhere (bool (*startsBy) (const Section&, double), double value) const noexcept
{
    // Section 0 also serves everything before it: negative beats and times extrapolate backwards.
    size_t index = 0;

    // Stops at the first section starting past the value, which relies on the sections being in
    // ascending order.
    for (size_t i = 1; i < sections.size() && startsBy (sections[i], value); ++i)
        index = i;

    return sections[index];
}

const Sequence::Section& Sequence::sectionForBeat (double beats) const noexcept
{
    return lastSectionWhere ([] (const Section& s, double b) { return s.startBeat <= b; }, beats);
}

const Sequence::Section& Sequence::sectionForTime (double seconds) const noexcept
{
    return lastSectionWhere ([] (const Section& s, double t) { return s.startTime <= t; }, seconds);
}

double Sequence::toTime (double beats) const noexcept
{
    const auto& s = sectionForBeat (beats);
    // With sections at beat 0 (120 bpm) and beat 4 (60 bpm, starting at 2 s), beat 6 maps to 2 + 2
    // * 1 = 4 s, and toBeats of 4 s gives 6 back.
    return s.startTime + (beats - s.startBeat) * s.secondsPerBeat;
}

double Sequence::toBeats (double seconds) const noexcept
{
    const auto& s = sectionForTime (seconds);
    return s.startBeat + (seconds - s.startTime) / s.secondsPerBeat;
}

double Sequence::getBpmAtTime (double seconds) const noexcept
{
    return sectionForTime (seconds).bpm;
}

} // namespace daw::tempo
