#pragma once

#include "engine/EngineTypes.h"
#include "engine/Position.h"
#include "protocol/RequestValue.h"

#include <string>

/*  Parameter readers of the recording commands. Each returns the error reply for a refused
    request, or an empty text when `out` holds what the engine is to be called with. The ranges
    (pre-roll limits, start before end) are the engine's to check. */

/** listenerRecord: "preroll", a bare number in seconds; absent or null is 0 seconds. */
std::string readListenerRecordRequest (const RequestValue& request, Position& preroll);

/** songRecordMidi: "track" an integer (the texts of other track parameters are not taken here);
    "start", "end" and "preroll" bare numbers in beats, each 0 beats when absent or null. */
struct SongRecordRequest
{
    TrackId track = 0;
    Position start { 0.0, TimeUnit::beats };
    Position end { 0.0, TimeUnit::beats };
    Position preroll { 0.0, TimeUnit::beats };
};

std::string readSongRecordRequest (const RequestValue& request, SongRecordRequest& out);
