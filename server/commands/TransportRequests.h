#pragma once

#include "engine/EngineTypes.h"
#include "engine/Position.h"
#include "protocol/RequestValue.h"

#include <string>

/*  Parameter readers of the transport and context commands. Each returns the error reply for a
    refused request, or an empty text when the request is accepted and `out` holds what the engine
    is to be called with. They touch no engine, so every check can be exercised on its own. */

/** listenerPlay and songPlay: no "start" plays from the current position; otherwise "start",
    "end" (10000 s when absent) and "loop", bare numbers in seconds. */
struct PlayRequest
{
    bool fromCurrentPosition = true;
    Position start;
    Position end { 10000.0, TimeUnit::seconds };
    bool loop = false;
};

std::string readPlayRequest (const RequestValue& request, PlayRequest& out);

/** setSongPosition and setListenerPosition: "pos", a bare number counted in defaultUnit. */
std::string readPositionRequest (const RequestValue& request, TimeUnit defaultUnit, Position& out);

/** pauseContext and resumeContext: "context", exactly "song" or "listener". */
std::string readContextRequest (const RequestValue& request, ContextId& out);

/** followInputLevel: "interval" in ms rounded to the nearest integer, or 100 for "on":true and 0
    otherwise when no interval is given. 0 stops following; 1 to 19 and negative values are
    refused, and so is an interval too large for a timer. */
std::string readInputLevelRequest (const RequestValue& request, int& intervalMs);
