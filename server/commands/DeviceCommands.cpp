#include "server/commands/Commands.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"

std::string devicesCommand (Tembrel& engine, const RequestValue&)
{
    return dataReply (engine.getDevicesJson (DevicesJsonParts::audio, DevicesJsonParts::midi));
}
