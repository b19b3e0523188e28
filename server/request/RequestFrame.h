#pragma once

#include "protocol/RequestValue.h"

#include <functional>
#include <string>

/** Answers a request whose root is an object with a string "cmd": returns the whole reply. */
using CommandDispatch = std::function<std::string (const RequestValue& request, const RequestValue& cmd)>;

/** The frame around every request: takes the text up to its first NUL, parses it, answers
    parsingError, badJson or noCmd for a text that is no command, and otherwise the reply of
    dispatch. A text longer than RequestLimits::requestSizeLimit is answered "requestTooLarge"
    without being parsed. An exception while dispatching is answered, never passed on for std::exception:
    "shuttingDown" when the message thread is no longer available, else "exception" with its text. */
std::string handleRequestText (const std::string& request, const CommandDispatch& dispatch);

/** The request's "cmd" (up to its first NUL) when the text is an object whose first "cmd" member
    is a string, else empty. Read without building the request: the reading stops at that member, so it costs
    little however large the rest is when "cmd" comes first. */
std::string peekCommandName (const std::string& request);

/** The message given for a root that parses but is neither an object nor an array. */
extern const char* const rootNotContainerMessage;

/** The message of the "requestTooLarge" reply. */
std::string requestTooLargeMessage();
