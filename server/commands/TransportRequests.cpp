/*
 * Checks the transport requests' parameters without touching the engine, filling the caller's
 * arguments as each check passes.
 */
#include "server/commands/TransportRequests.h"
#include "protocol/ErrorReplies.h"
#include "server/request/RequestParsers.h"

#include <cmath>
#include <limits>

std::string readPlayRequest (const RequestValue& request, PlayRequest& out)
{
    out = {};

    auto start = request["start"];

    // Without start the request is accepted with the reset defaults, so fromCurrentPosition stays
    // true.
    if (start.isNull())
        return {};

    if (! parsePosition (start, out.start, TimeUnit::seconds))
        return badParamReply ("start", start);

    auto end = request["end"];

    if (! end.isNull() && ! parsePosition (end, out.end, TimeUnit::seconds))
        return badParamReply ("end", end);

    auto loop = request["loop"];

    if (! loop.isNull() && ! loop.isBool())
        return badParamReply ("loop", loop);

    // An absent loop and false both give false.
    out.loop = loop.isTrue();

    // A loop needs a range to repeat; the default end is only a far-away stop.
    if (out.loop && end.isNull())
        return errorReply (ErrorCode::loopWithoutEnd);

    out.fromCurrentPosition = false;
    return {};
}

std::string readPositionRequest (const RequestValue& request, TimeUnit defaultUnit, Position& out)
{
    auto pos = request["pos"];

    if (! parsePosition (pos, out, defaultUnit))
        return badParamReply ("pos", pos);

    return {};
}

std::string readContextRequest (const RequestValue& request, ContextId& out)
{
    auto context = request["context"];

    // Anything else, a non-string included, is refused with the allowed names.
    if (equalsString (context, "song"))
        out = ContextIds::song;
    else if (equalsString (context, "listener"))
        out = ContextIds::listener;
    else
        return badParamReply ("context", context, "must be 'song' or 'listener'");

    return {};
}

std::string readInputLevelRequest (const RequestValue& request, int& intervalMs)
{
    auto interval = request["interval"];

    if (! interval.isNumber())
    {
        // Example: {"on":true} gives 100 ms, while {} or {"on":false} gives 0, which stops
        // following.
        intervalMs = request["on"].isTrue() ? 100 : 0;
        return {};
    }

    // std::round takes halves away from zero.
    auto rounded = std::round (interval.getNumber());

    if (rounded < 0)
        return badParamReply ("interval", interval, "Cannot be negative");

    // Example: 0.4 rounds to 0 and is accepted as stop, 0.5 rounds to 1 and is refused, and 19.5
    // rounds to 20 and is accepted.
    if (rounded >= 1 && rounded < 20)
        return badParamReply ("interval", interval, "Cannot be < 20 ms");

    // Keeps the cast to int below defined for huge values.
    if (rounded > (double) std::numeric_limits<int>::max())
        return badParamReply ("interval", interval);

    intervalMs = (int) rounded;
    return {};
}
