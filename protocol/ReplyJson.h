#pragma once

#include "protocol/ErrorCodes.h"

#include <juce_core/juce_core.h>

#include <ostream>
#include <string>

/*  The reply envelope {"result": ...}. The blanks are part of the protocol: one after the colon of
    "result" and, in the error form, one after the comma, none after "error":. */

/** {"result": "ok"} */
std::string okReply();

/** {"result": <jsonText>}, for commands that answer data (true, false or a JSON text). */
std::string dataReply (const std::string& jsonText);

/** {"result": "error", "error":<quoted code>} */
std::string errorReply (const std::string& code);
std::string errorReply (ErrorCode);

/** {"result": "ok"} for a success, else errorReply of the result's message. */
std::string resultToJson (const juce::Result& result);
std::ostream& resultToJson (std::ostream& out, const juce::Result& result);
