/*
 * Turns a Position given in beats, milliseconds or seconds into seconds, beats or milliseconds on
 * the edit's tempo sequence, and into or along a tempo-map position. Seconds is the hub: toBeats
 * and toMilliseconds go through toSeconds for the other units, and toEditSeconds passes toSeconds
 * through protocolToEditSeconds before holdToEditLimits holds it within the edit's limits.
 */
#include "engine/TimeConversion.h"
#include "engine/EngineTypes.h"

double toSeconds (const Position& position, const daw::Edit& edit)
{
    switch (position.unit)
    {
        case TimeUnit::beats:
            return edit.tempoSequence.toTime (daw::BeatPosition::fromBeats (position.value)).inSeconds();
        case TimeUnit::milliseconds:
            return position.value * 0.001;
        case TimeUnit::seconds:
            // Seconds, and any unit value outside the three cases, fall through to returning the
            // value unchanged.
            break;
    }

    return position.value;
}

double toBeats (const Position& position, const daw::Edit& edit)
{
    if (position.unit == TimeUnit::beats)
        return position.value;

    // Milliseconds and seconds are first brought to seconds, then placed on the tempo map; at a
    // constant 120 bpm, 1500 ms gives 1.5 s and 3 beats.
    return edit.tempoSequence.toBeats (daw::TimePosition::fromSeconds (toSeconds (position, edit))).inBeats();
}

double toMilliseconds (const Position& position, const daw::Edit& edit)
{
    if (position.unit == TimeUnit::milliseconds)
        return position.value;

    return toSeconds (position, edit) * 1000.0;
}

daw::tempo::Sequence::Position makeTempoPosition (const Position& position, const daw::Edit& edit)
{
    daw::tempo::Sequence::Position result (edit.tempoSequence.getInternalSequence());

    if (position.unit == TimeUnit::beats)
        result.setPPQTime (position.value);
    else
        result.set (daw::TimePosition::fromSeconds (toSeconds (position, edit)));

    return result;
}

void advanceTempoPosition (daw::tempo::Sequence::Position& tempoPosition, const Position& amount)
{
    switch (amount.unit)
    {
        case TimeUnit::beats:
            tempoPosition.add (daw::BeatDuration::fromBeats (amount.value));
            return;
        case TimeUnit::milliseconds:
            tempoPosition.add (daw::TimeDuration::fromSeconds (amount.value * 0.001));
            return;
        case TimeUnit::seconds:
            break;
    }

    tempoPosition.add (daw::TimeDuration::fromSeconds (amount.value));
}

double toEditSeconds (const Position& position, const daw::Edit& edit)
{
    return daw::holdToEditLimits (protocolToEditSeconds (toSeconds (position, edit)));
}
