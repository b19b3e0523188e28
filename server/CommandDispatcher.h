#pragma once

#include "protocol/RequestValue.h"

#include <string>

class Tembrel;

/** A command: reads its parameters from the request, calls the engine and returns the whole reply. */
using CommandHandler = std::string (*) (Tembrel& engine, const RequestValue& request);

struct Command
{
    const char* name;
    CommandHandler handle;
};

/** Finds the command named by cmd (exact bytes up to its first NUL) and returns its reply, or the
    unknownCmd reply with the short text of cmd. */
std::string dispatchCommand (Tembrel& engine, const RequestValue& request, const RequestValue& cmd);
