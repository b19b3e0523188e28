#include "server/commands/Commands.h"
#include "engine/Tembrel.h"
#include "engine/json/ReplyJson.h"

std::string devicesCommand (Tembrel& engine, const RequestValue&)
{
    return dataReply (engine.getDevicesJson (true, true));
}
