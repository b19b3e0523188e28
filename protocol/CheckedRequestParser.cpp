/*
 * Parses a request's JSON text into a document while enforcing limits that the grammar alone does
 * not. parseCheckedRequest has the document populate itself through CheckedGenerator. The
 * generator runs RapidJSON's iterative, encoding-validating reader with a CheckingHandler between
 * reader and document. The handler counts values and nesting depth, rejects non-finite doubles and
 * strings holding a surrogate, and forwards every other event to the document. A reason recorded
 * by the handler is preferred over the reader's own message. On any error the document is set back
 * to null and the message is shortened.
 */
#include "protocol/CheckedRequestParser.h"
#include "protocol/RequestLimits.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/encodedstream.h>

#include <cmath>
#include <cstring>

namespace
{
    const char* const loneSurrogateMessage = "The surrogate pair in string is invalid.";
    const char* const numberTooBigMessage = "Number too big to be stored in double.";

    /** Decoded strings come from input whose bytes were checked, so the only way a surrogate
        gets in is an escape the parser let through alone: in UTF-8 it is 0xED followed by a
        byte of 0xA0 or above. */
    bool holdsSurrogate (const char* s, std::size_t length) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (s);

        // Stopping one byte short keeps bytes[i + 1] inside the string, and written as i + 1 <
        // length it cannot underflow for an empty string.
        for (std::size_t i = 0; i + 1 < length; ++i)
            if (bytes[i] == 0xED && bytes[i + 1] >= 0xA0)
                return true;

        return false;
    }

    /** Passes the parser's events on to the document, stopping at the first one that breaks a
        limit or would put something into the document that cannot be written back as JSON. */
    class CheckingHandler
    {
    public:
        explicit CheckingHandler (RequestJsonDocument& d) : document (d) {}

        bool Null()                       { return counted() && document.Null(); }
        bool Bool (bool b)                { return counted() && document.Bool (b); }
        bool Int (int i)                  { return counted() && document.Int (i); }
        bool Uint (unsigned u)            { return counted() && document.Uint (u); }
        bool Int64 (int64_t i)            { return counted() && document.Int64 (i); }
        bool Uint64 (uint64_t u)          { return counted() && document.Uint64 (u); }

        bool Double (double d)
        {
            // A non-finite double cannot be written back as JSON, so it is refused before it is
            // counted or stored.
            if (! std::isfinite (d))
                return refuse (numberTooBigMessage);

            return counted() && document.Double (d);
        }

        bool RawNumber (const char* s, rapidjson::SizeType length, bool copy)
        {
            return counted() && document.RawNumber (s, length, copy);
        }

        bool String (const char* s, rapidjson::SizeType length, bool copy)
        {
            return checkedString (s, length) && counted() && document.String (s, length, copy);
        }

        bool Key (const char* s, rapidjson::SizeType length, bool copy)
        {
            // Keys are checked like strings but not counted: {"a":1} counts two values, the object
            // and the 1.
            return checkedString (s, length) && document.Key (s, length, copy);
        }

        // deeper runs before counted, so a container opened past the depth limit is refused for
        // its depth even while the value count still allows it.
        bool StartObject()   { return deeper() && counted() && document.StartObject(); }
        bool StartArray()    { return deeper() && counted() && document.StartArray(); }

        // Depth falls again on each close, while the value count never does, so the count limits
        // the values in the whole request rather than those open at once.
        bool EndObject (rapidjson::SizeType n)   { --depth; return document.EndObject (n); }
        bool EndArray (rapidjson::SizeType n)    { --depth; return document.EndArray (n); }

        // refusal points either at a fixed message or into refusalText, so the built text has to
        // live in the handler for as long as the parse runs.
        const char* refusal = nullptr;
        std::string refusalText;

    private:
        RequestJsonDocument& document;
        int depth = 0;
        std::size_t values = 0;

        bool refuse (const char* message)
        {
            refusal = message;
            return false;
        }

        bool counted()
        {
            // The count is raised before the comparison, so with a limit of N the N-th value
            // passes and value N + 1 is refused.
            if (++values <= RequestLimits::maximumRequestValues)
                return true;

            refusalText = "The request holds more than " + std::to_string (RequestLimits::maximumRequestValues) + " values.";
            return refuse (refusalText.c_str());
        }

        bool deeper()
        {
            if (++depth <= RequestLimits::maximumNestingDepth)
                return true;

            refusalText = "The request nests deeper than " + std::to_string (RequestLimits::maximumNestingDepth) + " levels.";
            return refuse (refusalText.c_str());
        }

        bool checkedString (const char* s, rapidjson::SizeType length)
        {
            return ! holdsSurrogate (s, length) || refuse (loneSurrogateMessage);
        }
    };

    // Iterative parsing keeps nesting off the call stack; encoding validation refuses invalid
    // UTF-8, which holdsSurrogate depends on.
    constexpr unsigned parseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

    /** Feeds the document through the checking handler; the form RapidJSON's Populate asks for. */
    struct CheckedGenerator
    {
        const char* text;
        std::size_t size;
        std::string& errorMessage;

        bool operator() (RequestJsonDocument& document)
        {
            CheckingHandler handler (document);
            rapidjson::MemoryStream memory (text, size);
            rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input (memory);
            rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, RequestAllocator> reader;

            auto result = reader.Parse<parseFlags> (input, handler);

            if (! result.IsError())
                return true;

            // A handler returning false makes the reader stop with RapidJSON's generic termination
            // error, so the handler's own reason is used whenever it set one.
            if (handler.refusal != nullptr)
                errorMessage = handler.refusal;
            else
                errorMessage = rapidjson::GetParseError_En (result.Code());

            return false;
        }
    };
}

bool parseCheckedRequest (RequestJsonDocument& document, const char* text, std::size_t size,
                          std::string& errorMessage)
{
    constexpr std::size_t maxErrorMessageLength = 127;

    // Cleared first because an empty message after Populate is how success is told apart from
    // failure.
    errorMessage.clear();
    document.SetNull();

    CheckedGenerator generator { text, size, errorMessage };
    document.Populate (generator);

    if (errorMessage.empty())
        return true;

    // The cut counts bytes, not characters.
    if (errorMessage.size() > maxErrorMessageLength)
        errorMessage.resize (maxErrorMessageLength);

    // Set null again so a failure leaves the document null, whatever Populate did.
    document.SetNull();
    return false;
}
