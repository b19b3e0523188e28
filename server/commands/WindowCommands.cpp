/*
 * Runs the window and application commands; each calls one engine operation without parameters and
 * replies ok.
 */
#include "server/commands/Commands.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"

std::string quitCommand (Tembrel& engine, const RequestValue&)
{
    engine.quitApplication();
    return okReply();
}

std::string bringToFrontCommand (Tembrel& engine, const RequestValue&)
{
    engine.bringWindowToFront();
    return okReply();
}

std::string hideCommand (Tembrel& engine, const RequestValue&)
{
    engine.hideWindow();
    return okReply();
}
