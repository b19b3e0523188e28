#pragma once

#include "protocol/ReplyJson.h"
#include "protocol/RequestValue.h"

#include <string>

/*  Error replies of the control server. The ones with fields log a line through juce::Logger.
    The blanks are exact: the badParam replies have one after the comma before "param", the
    replies of errorReplyWithField have none before their key. */

/*  errorReply (code) itself comes from ReplyJson.h: {"result": "error", "error":<code>} */

/** {"result": "error", "error":<code>,"<key>":<quoted text>}; logs: code, two blanks, (<quoted text>). */
std::string errorReplyWithField (const char* code, const char* key, const std::string& text);

/** The same with the short text of a request value in place of the quoted text. */
std::string errorReplyWithField (const char* code, const char* key, const RequestValue& value);

/** The same two forms for a code of the closed list. */
std::string errorReplyWithField (ErrorCode, const char* key, const std::string& text);
std::string errorReplyWithField (ErrorCode, const char* key, const RequestValue& value);

/** {"result": "error", "error":"missingParam","param":<quoted name>} */
std::string missingParamReply (const std::string& name);

/** {"result": "error", "error":"badParam", "param":<quoted name>,"value":<short text>[,"details":<quoted>]} */
std::string badParamReply (const std::string& name, const RequestValue& value);
std::string badParamReply (const std::string& name, const RequestValue& value, const std::string& details);
