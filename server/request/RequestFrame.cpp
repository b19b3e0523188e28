/*
 * Frames each request: handleRequestText limits the size, parses, checks the root and cmd, hands
 * the request to the dispatcher and turns exceptions into error replies. peekCommandName reads
 * only as far as the top-level cmd, using a SAX handler that ends the parse early.
 */
#include "server/request/RequestFrame.h"
#include "protocol/ErrorReplies.h"
#include "engine/MessageThreadCall.h"

#include "protocol/RequestLimits.h"

#include <juce_core/juce_core.h>
#include <rapidjson/reader.h>

#include <cstring>

namespace
{
    /** Follows the parse up to the value of the top-level "cmd" and stops there. */
    struct CommandNameFinder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CommandNameFinder>
    {
        // Nesting level of the current container: it is 1 inside the root object, so a key at
        // depth 1 is a root member.
        int depth = 0;
        // True right after a root key named cmd; the next value event decides the search.
        bool atCommand = false;
        bool done = false;
        std::string name;

        bool Key (const char* s, rapidjson::SizeType length, bool)
        {
            // Each new key resets it, so only the value directly after cmd counts.
            atCommand = depth == 1 && length == 3 && std::memcmp (s, "cmd", 3) == 0;
            return true;
        }

        bool String (const char* s, rapidjson::SizeType length, bool)
        {
            if (atCommand)
            {
                // Commands are compared up to the first NUL of their name.
                name.assign (s, ::strnlen (s, length));
                return stop();
            }

            return true;
        }

        // A cmd whose value is an object or array ends the search with no name.
        bool StartObject()                      { return atCommand ? stop() : (++depth, true); }
        bool StartArray()                       { return atCommand ? stop() : (++depth, true); }
        bool EndObject (rapidjson::SizeType)    { --depth; return true; }
        bool EndArray (rapidjson::SizeType)     { --depth; return true; }

        // Any other value: a "cmd" that is no string ends the search.
        bool Default()                          { return atCommand ? stop() : true; }

        bool stop()
        {
            done = true;
            // Returning false makes rapidjson abort the parse; done tells this stop apart from a
            // syntax error.
            return false;
        }
    };
}

std::string peekCommandName (const std::string& request)
{
    CommandNameFinder finder;
    rapidjson::StringStream input (request.c_str());
    rapidjson::Reader reader;
    // Iterative parsing uses no recursion, so deep nesting before cmd does not grow the stack.
    reader.Parse<rapidjson::kParseIterativeFlag> (input, finder);

    // The root must be an object for its member to count.
    return finder.done ? finder.name : std::string();
}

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

        // strlen stops at the first NUL, so the text after it is never parsed.
        if (! document.parse (request.c_str(), std::strlen (request.c_str())))
            return errorReplyWithField (ErrorCode::parsingError, "msg", document.getErrorMessage());

        auto root = document.getRoot();

        // A root array parses but carries no command.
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
