/*
 * Writes a request value back as JSON text, either whole or shortened for logs and error replies.
 * writeValueText keeps a stack of open containers. Each step writes the next child of the top
 * container, either as a scalar or by pushing it as a new container. A container is closed once
 * all its children are out. Object members follow memberOrder, so equal objects give equal text
 * whatever order the request used. The depth limit counts down per level, and -1 means no limit.
 */
#include "protocol/RequestValueText.h"
#include "protocol/JsonQuote.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    constexpr std::size_t longStringBytes = 100;
    constexpr std::size_t shortenedStringBytes = 30;
    constexpr int unlimitedDepth = -1;

    /** Member indices of an object in writing order: shorter keys first, then bytewise. */
    std::vector<std::size_t> memberOrder (const RequestValue& object)
    {
        auto count = object.size();
        std::vector<std::string> keys;
        keys.reserve (count);

        for (std::size_t i = 0; i < count; ++i)
            keys.push_back (object.getMemberKey (i));

        std::vector<std::size_t> order (count);

        for (std::size_t i = 0; i < count; ++i)
            order[i] = i;

        // The sort is stable, so duplicate keys stay in request order; {"bb":1,"a":2,"c":3} gives
        // a, c, bb.
        std::stable_sort (order.begin(), order.end(), [&keys] (std::size_t a, std::size_t b)
        {
            auto& ka = keys[a];
            auto& kb = keys[b];

            if (ka.size() != kb.size())
                return ka.size() < kb.size();

            // Reached only with equal sizes, so memcmp reads no byte beyond either key, embedded
            // NULs included.
            return std::memcmp (ka.data(), kb.data(), ka.size()) < 0;
        });

        return order;
    }

    void writeString (std::string& out, const RequestValue& v, bool shorten)
    {
        auto length = v.getStringLength();

        // A 120-byte string becomes its first 30 bytes plus " ...", 34 bytes before quoting; a
        // 99-byte string stays whole.
        if (shorten && length >= longStringBytes)
        {
            auto cut = std::string (v.getString(), shortenedStringBytes) + " ...";
            appendQuotedJson (out, cut.data(), cut.size());
        }
        else
        {
            appendQuotedJson (out, v.getString(), length);
        }
    }

    /** Writes a value with an explicit stack of open arrays and objects, so that a request nested
        a million levels deep costs heap, not call stack. */
    std::string writeValueText (const RequestValue& root, int maxDepth, bool shortenStrings)
    {
        struct OpenContainer
        {
            RequestValue container;
            std::vector<std::size_t> order;  // objects only
            std::size_t next = 0;
            int childDepth = unlimitedDepth;
        };

        std::string out;
        std::vector<OpenContainer> open;

        auto writeOrOpen = [&] (const RequestValue& v, int depth)
        {
            switch (v.getKind())
            {
                case RequestValue::Kind::integer:    out += std::to_string (v.getInteger()); return;
                case RequestValue::Kind::real:       out += toFixedText (v.getNumber()); return;
                case RequestValue::Kind::null:       out += "null"; return;
                case RequestValue::Kind::falseValue: out += "false"; return;
                case RequestValue::Kind::trueValue:  out += "true"; return;
                case RequestValue::Kind::string:     writeString (out, v, shortenStrings); return;
                case RequestValue::Kind::array:
                case RequestValue::Kind::object:
                    break;
            }

            bool isObject = v.isObject();

            // Depth 0 means the limit is reached, so the container is shown but not entered. With
            // valueToShortText (v, 1), [1,[2]] gives [1,[...]].
            if (depth == 0)
            {
                out += isObject ? "{...}" : "[...]";
                return;
            }

            out += isObject ? "{" : "[";

            OpenContainer c;
            c.container = v;
            // A negative depth stays unlimited at every level; a positive one shrinks by one for
            // the children.
            c.childDepth = depth > 0 ? depth - 1 : unlimitedDepth;

            if (isObject)
                c.order = memberOrder (v);

            // Pushing may move the vector, so no reference into open may be held across a call to
            // this lambda.
            open.push_back (std::move (c));
        };

        writeOrOpen (root, maxDepth);

        while (! open.empty())
        {
            auto& top = open.back();
            bool isObject = top.container.isObject();

            if (top.next >= top.container.size())
            {
                out += isObject ? "}" : "]";
                open.pop_back();
                continue;
            }

            // Commas go before every child except the first.
            if (top.next > 0)
                out += ",";

            auto index = top.next++;
            auto depth = top.childDepth;
            RequestValue child;

            if (isObject)
            {
                auto member = top.order[index];
                auto key = top.container.getMemberKey (member);
                appendQuotedJson (out, key.data(), key.size());
                out += ":";
                child = top.container.getMemberValue (member);
            }
            else
            {
                child = top.container[index];
            }

            writeOrOpen (child, depth);  // may grow the stack: top is not used after this
        }

        return out;
    }
}

std::string valueToJson (const RequestValue& v)
{
    return writeValueText (v, unlimitedDepth, false);
}

std::string valueToShortText (const RequestValue& v, int depth)
{
    // Negative depths are clamped to 0, which shows only the top value and writes a container as
    // [...] or {...}.
    return writeValueText (v, std::max (depth, 0), true);
}

std::ostream& operator<< (std::ostream& out, const RequestValue& v)
{
    return out << valueToShortText (v, 1);
}
