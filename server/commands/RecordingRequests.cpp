/*
 * Reads the recording commands' positions: each named position is optional, keeps its default when
 * absent or null, and otherwise must parse in the given unit.
 */
#include "server/commands/RecordingRequests.h"
#include "protocol/ErrorReplies.h"
#include "server/request/RequestParsers.h"

namespace
{
    /** An absent or null position keeps its default; any other value must parse. */
    std::string readOptionalPosition (const RequestValue& request, const char* name, TimeUnit unit, Position& out)
    {
        auto value = request[name];

        // Absent and null both count as null here, so either keeps the default.
        if (value.isNull())
            return {};

        if (! parsePosition (value, out, unit))
            return badParamReply (name, value);

        return {};
    }
}

std::string readListenerRecordRequest (const RequestValue& request, Position& preroll)
{
    preroll = { 0.0, TimeUnit::seconds };
    return readOptionalPosition (request, "preroll", TimeUnit::seconds, preroll);
}

std::string readSongRecordRequest (const RequestValue& request, SongRecordRequest& out)
{
    out = {};
    auto track = request["track"];

    if (! track.isInteger())
        return missingParamReply ("track");

    out.track = track.getInteger();

    // Checked in the order start, end, preroll, and the first that fails is the reply, so a bad
    // start and a bad end report only start.
    for (auto [name, position] : { std::pair { "start", &out.start }, { "end", &out.end }, { "preroll", &out.preroll } })
        if (auto refusal = readOptionalPosition (request, name, TimeUnit::beats, *position); ! refusal.empty())
            return refusal;

    return {};
}
