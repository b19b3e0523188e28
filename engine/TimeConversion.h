#pragma once

#include "engine/Position.h"

#include "daw/daw.h"

/** Conversions of a Position on an edit's tempo map. None adds the lead-in: the operations do.
    Beats are quarter notes. Message thread (they read the edit's tempo sequence). A unit code
    outside the three known ones counts as seconds. */
double toSeconds (const Position& position, const daw::Edit& edit);
double toBeats (const Position& position, const daw::Edit& edit);
double toMilliseconds (const Position& position, const daw::Edit& edit);

/** The edit time a requested position names: toSeconds plus the lead-in, held within the edit's
    48-hour limits either side of 0, so that no requested time can reach the play head or a
    recording as a time beyond what samples can count. Every operation that turns a requested
    position into edit time goes through here. */
double toEditSeconds (const Position& position, const daw::Edit& edit);

/** A point on the edit's tempo map: beats are placed as a quarter-note count, seconds and
    milliseconds as a time. The position refers to the edit's tempo map and is valid only until
    the tempo changes. */
daw::tempo::Sequence::Position makeTempoPosition (const Position& position, const daw::Edit& edit);

/** Moves a tempo-map position on by an amount: beats in the tempo that holds at that point. */
void advanceTempoPosition (daw::tempo::Sequence::Position& tempoPosition, const Position& amount);
