#include "server/request/RequestFrame.h"
#include "protocol/ErrorReplies.h"
#include "engine/MessageThreadCall.h"

#include "protocol/RequestLimits.h"

#include <juce_core/juce_core.h>

#include <cstring>

const char* const rootNotContainerMessage = "The document root must be an object or an array.";

std::string requestTooLargeMessage()
{
    return "A request may hold at most " + std::to_string (RequestLimits::requestSizeLimit) + " bytes.";
}

std::string handleRequestText (const std::string& request, const CommandDispatch& dispatch)
{
    try
    {
        if (request.size() > RequestLimits::requestSizeLimit)
            return errorReplyWithField (ErrorCode::requestTooLarge, "msg", requestTooLargeMessage());

        RequestDocument document;

        if (! document.parse (request.c_str(), std::strlen (request.c_str())))
            return errorReplyWithField (ErrorCode::parsingError, "msg", document.getErrorMessage());

        auto root = document.getRoot();

        if (root.isArray())
            return errorReply (ErrorCode::badJson);

        if (! root.isObject())
            return errorReplyWithField (ErrorCode::parsingError, "msg", rootNotContainerMessage);

        auto cmd = root["cmd"];

        if (! cmd.isString())
            return errorReply (ErrorCode::noCmd);

        return dispatch (root, cmd);
    }
    catch (const MessageThreadUnavailable&)
    {
        juce::Logger::writeToLog ("Request not served: shut-down has begun");
        return errorReply (ErrorCode::shuttingDown);
    }
    catch (const std::exception& e)
    {
        return errorReplyWithField (ErrorCode::exception, "str", e.what());
    }
}
