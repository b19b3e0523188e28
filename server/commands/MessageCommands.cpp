#include "server/commands/Commands.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"
#include "protocol/RequestValueText.h"

std::string echoCommand (Tembrel&, const RequestValue& request)
{
    // The request's own text is the whole reply, without the envelope.
    return valueToJson (request);
}

std::string publishCommand (Tembrel& engine, const RequestValue& request)
{
    engine.publishRequest (request);
    return okReply();
}
