/*
 * Builds the text of the error replies that carry fields, and logs each one before it is returned.
 * The public overloads narrow down to two private builders. replyWithWrittenField writes a code
 * with one key, taking either a quoted string or the short text of a request value. badParamText
 * writes the badParam replies and leaves the object open, so that the caller can add an optional
 * details field and the closing brace. Logging goes through log, which keeps invalid UTF-8 away
 * from the logger.
 */
#include "protocol/ErrorReplies.h"
#include "protocol/JsonQuote.h"
#include "protocol/RequestValueText.h"

#include <juce_core/juce_core.h>

namespace
{
    /** Request texts are valid UTF-8, but a shortened string may be cut inside a character; such a
        line is logged with its non-ASCII bytes as "?" rather than handed to JUCE invalid. */
    void log (std::string line)
    {
        if (! juce::CharPointer_UTF8::isValidString (line.data(), (int) line.size()))
            for (auto& c : line)
                if ((unsigned char) c >= 0x80)
                    c = '?';

        juce::Logger::writeToLog (juce::String::fromUTF8 (line.data(), (int) line.size()));
    }

    /** Builds the reply with an already written field value and logs it. */
    std::string replyWithWrittenField (const char* code, const char* key, const std::string& fieldText)
    {
        log (std::string (code) + "  (" + fieldText + ")");
        return "{\"result\": \"error\", \"error\":" + quoteJson (code) + "," + quoteJson (key) + ":" + fieldText + "}";
    }

    std::string badParamText (const std::string& name, const std::string& shortValue)
    {
        return "{\"result\": \"error\", \"error\":" + quoteJson (errorText (ErrorCode::badParam)) + ", \"param\":" + quoteJson (name) + ",\"value\":" + shortValue;
    }
}

std::string errorReplyWithField (const char* code, const char* key, const std::string& text)
{
    return replyWithWrittenField (code, key, quoteJson (text));
}

std::string errorReplyWithField (const char* code, const char* key, const RequestValue& value)
{
    // The short text is inserted as it comes, without quoting it again.
    return replyWithWrittenField (code, key, valueToShortText (value, 1));
}

std::string errorReplyWithField (ErrorCode code, const char* key, const std::string& text)
{
    return errorReplyWithField (errorText (code), key, text);
}

std::string errorReplyWithField (ErrorCode code, const char* key, const RequestValue& value)
{
    return errorReplyWithField (errorText (code), key, value);
}

std::string missingParamReply (const std::string& name)
{
    return errorReplyWithField (ErrorCode::missingParam, "param", name);
}

std::string badParamReply (const std::string& name, const RequestValue& value)
{
    auto shortValue = valueToShortText (value, 1);
    // This log line names the parameter plainly, unlike the code-and-field line that
    // replyWithWrittenField logs.
    log ("Bad param " + name + ": " + shortValue);
    // The brace closes the object that badParamText left open; the next overload first inserts the
    // details field.
    return badParamText (name, shortValue) + "}";
}

std::string badParamReply (const std::string& name, const RequestValue& value, const std::string& details)
{
    auto shortValue = valueToShortText (value, 1);
    log ("Bad param " + name + ": " + shortValue + " (" + details + ")");
    return badParamText (name, shortValue) + ",\"details\":" + quoteJson (details) + "}";
}
