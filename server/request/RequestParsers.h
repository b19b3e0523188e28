#pragma once

#include "engine/EngineTypes.h"
#include "engine/Position.h"
#include "protocol/RequestValue.h"

/*  Parameter parsers. On failure each returns false and leaves out unchanged; none throws. */

/** A number gives {number, defaultUnit}; [number, "s" | "ms" | "b" | "beats"] gives that unit. */
bool parsePosition (const RequestValue&, Position& out, TimeUnit defaultUnit);

/** Null (or absent) and true give defaultUnit; "s", "ms", "b" and "beats" their unit. */
bool parseTimeUnit (const RequestValue&, TimeUnit& out, TimeUnit defaultUnit);

/** "all" (when allowed) -1, "click" -2, an integer n >= 0 itself, "b<n>" 2000 + n, "a<n>" 1000 + n,
    n read as atoi reads it. An id that would not fit an int is refused. */
bool parseTrackId (const RequestValue&, TrackId& out, bool allowAll);

/** "click", "midi", "audio"; null (or absent) gives defaultKind. */
bool parseTrackKind (const RequestValue&, TrackKind& out, TrackKind defaultKind);
