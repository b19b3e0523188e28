/*
 * Builds the reply envelopes as fixed text. dataReply inserts its JSON unchanged, so the caller
 * must pass valid JSON; error codes are always quoted.
 */
#include "protocol/ReplyJson.h"
#include "protocol/JsonQuote.h"

std::string okReply()
{
    return "{\"result\": \"ok\"}";
}

std::string dataReply (const std::string& jsonText)
{
    return "{\"result\": " + jsonText + "}";
}

std::string errorReply (const std::string& code)
{
    return "{\"result\": \"error\", \"error\":" + quoteJson (code) + "}";
}

std::string errorReply (ErrorCode code)
{
    return errorReply (std::string (errorText (code)));
}

std::string resultToJson (const juce::Result& result)
{
    // A failure's message text becomes the quoted error field.
    return result.wasOk() ? okReply() : errorReply (result.getErrorMessage().toStdString());
}

std::ostream& resultToJson (std::ostream& out, const juce::Result& result)
{
    return out << resultToJson (result);
}
