#pragma once

#include "server/CommandDispatcher.h"

/*  The command handlers, one group per file, listed in compare order. */

// WindowCommands.cpp
std::string quitCommand (Tembrel&, const RequestValue&);
std::string bringToFrontCommand (Tembrel&, const RequestValue&);
std::string hideCommand (Tembrel&, const RequestValue&);

// MessageCommands.cpp
std::string echoCommand (Tembrel&, const RequestValue&);
std::string publishCommand (Tembrel&, const RequestValue&);
