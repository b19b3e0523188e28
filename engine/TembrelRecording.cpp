#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"

// Recording is not built yet: both operations refuse, changing nothing.

std::string Tembrel::listenerRecord (const Position&)
{
    return errorReply (ErrorCode::notImplemented);
}

std::string Tembrel::songRecordMidi (TrackId, const Position&, const Position&, const Position&)
{
    return errorReply (ErrorCode::notImplemented);
}
