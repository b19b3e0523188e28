#include "server/request/ValueTreeXml.h"
#include "protocol/RequestLimits.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    /** The characters JUCE's reader takes in a name; bytes of multi-byte UTF-8 characters too. */
    bool isNameChar (char c) noexcept
    {
        const auto b = (unsigned char) c;
        return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
                || b == '_' || b == '-' || b == ':' || b == '.' || b >= 0x80;
    }

    /** Appends a character given by its code point as UTF-8; false for one XML cannot carry. */
    bool appendCodePoint (std::string& out, unsigned long c)
    {
        if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;

        if (c < 0x80)
        {
            out += (char) c;
        }
        else if (c < 0x800)
        {
            out += (char) (0xc0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xe0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | (c >> 18));
            out += (char) (0x80 | ((c >> 12) & 0x3f));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }

        return true;
    }

    bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
    {
        if (a.size() != b.size())
            return false;

        for (std::size_t i = 0; i < a.size(); ++i)
        {
            auto lower = [] (char c) { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; };

            if (lower (a[i]) != lower (b[i]))
                return false;
        }

        return true;
    }

    class XmlTreeReader
    {
    public:
        explicit XmlTreeReader (std::string_view t) : text (t) {}

        juce::ValueTree read()
        {
            // A byte order mark is not part of the document.
            if (text.substr (0, 3) == "\xef\xbb\xbf")
                pos = 3;

            juce::ValueTree root;

            if (! skipMarkup())
                return {};

            if (startsWith ("<!"))
                failed ("a document type declaration or other markup before the root element");
            else if (! startsWith ("<"))
                failed ("no root element");
            else if (readStartTag (root) && readContent())
                return root;

            return {};
        }

        std::string reason;

    private:
        struct OpenElement
        {
            juce::ValueTree tree;
            std::string_view name;
        };

        std::string_view text;
        std::size_t pos = 0;
        std::vector<OpenElement> open;
        std::size_t values = 0;
        std::unordered_map<std::string_view, juce::Identifier> names;

        bool failed (std::string why)
        {
            reason = std::move (why);
            return false;
        }

        bool atEnd() const noexcept     { return pos >= text.size(); }
        char peek() const noexcept      { return atEnd() ? '\0' : text[pos]; }

        bool startsWith (std::string_view s) const noexcept
        {
            return text.size() - std::min (pos, text.size()) >= s.size() && text.compare (pos, s.size(), s) == 0;
        }

        void skipSpace() noexcept
        {
            while (! atEnd() && isSpace (text[pos]))
                ++pos;
        }

        /** Moves past the next `terminator`; false when the text ends first. */
        bool skipPast (std::string_view terminator) noexcept
        {
            const auto found = text.find (terminator, pos);

            if (found == std::string_view::npos)
                return false;

            pos = found + terminator.size();
            return true;
        }

        /** Moves past a comment or processing instruction at pos, or inside an element also a
            CDATA section: markup that holds nothing for the tree. `skipped` says whether there
            was one; false when it is not terminated. */
        bool skipIgnoredMarkup (bool insideElement, bool& skipped)
        {
            struct Ignored { std::string_view start, end; const char* unterminated; bool onlyInside; };
            static constexpr Ignored kinds[] = {
                { "<!--", "-->", "an unterminated comment", false },
                { "<![CDATA[", "]]>", "an unterminated CDATA section", true },
                { "<?", "?>", "an unterminated processing instruction", false }
            };

            skipped = false;

            for (auto& kind : kinds)
            {
                if ((insideElement || ! kind.onlyInside) && startsWith (kind.start))
                {
                    pos += kind.start.size();
                    skipped = true;
                    return skipPast (kind.end) || failed (kind.unterminated);
                }
            }

            return true;
        }

        /** Skips white space, comments and processing instructions (the XML declaration too). */
        bool skipMarkup()
        {
            for (bool skipped = true; skipped;)
            {
                skipSpace();

                if (! skipIgnoredMarkup (false, skipped))
                    return false;
            }

            return true;
        }

        std::string_view readName()
        {
            const auto start = pos;

            while (! atEnd() && isNameChar (text[pos]))
                ++pos;

            return text.substr (start, pos - start);
        }

        /** The identifier of a name, from the names met so far when it is one of them. */
        bool identifierFor (std::string_view name, juce::Identifier& out)
        {
            if (auto found = names.find (name); found != names.end())
            {
                out = found->second;
                return true;
            }

            if (names.size() >= RequestLimits::maximumXmlNames)
                return failed ("more than " + std::to_string (RequestLimits::maximumXmlNames) + " different names");

            out = juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size()));
            names.emplace (name, out);
            return true;
        }

        bool countValue()
        {
            if (++values > RequestLimits::maximumRequestValues)
                return failed ("more than " + std::to_string (RequestLimits::maximumRequestValues) + " elements and attributes");

            return true;
        }

        /** The entity or character reference at pos (just after its '&'), appended decoded. */
        bool readReference (std::string& out)
        {
            // A reference is a few characters long; its end is looked for no further than that.
            constexpr std::size_t longestReference = 12;
            const auto length = text.substr (pos, longestReference + 1).find (';');

            if (length == std::string_view::npos)
                return failed ("an unterminated entity reference");

            const auto ref = text.substr (pos, length);
            pos += length + 1;

            static const std::pair<std::string_view, char> predefined[] = {
                { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' }
            };

            // JUCE's reader takes these in any case; so does this one.
            for (auto& [name, c] : predefined)
            {
                if (equalsIgnoringAsciiCase (ref, name))
                {
                    out += c;
                    return true;
                }
            }

            if (ref.size() < 2 || ref[0] != '#')
                return failed ("an unknown entity '" + std::string (ref) + "'");

            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            const auto digits = ref.substr (hex ? 2 : 1);
            unsigned long code = 0;

            if (digits.empty() || digits.size() > 8)
                return failed ("a bad character reference");

            for (auto c : digits)
            {
                const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c);

                if (digit < 0 || (! hex && digit > 9))
                    return failed ("a bad character reference");

                code = code * (hex ? 16 : 10) + (unsigned long) digit;
            }

            if (! appendCodePoint (out, code))
                return failed ("a character reference to no character");

            return true;
        }

        bool readAttributeValue (std::string& out)
        {
            const char quote = peek();

            if (quote != '"' && quote != '\'')
                return failed ("an attribute value without quotes");

            ++pos;

            for (;;)
            {
                const auto start = pos;

                while (! atEnd() && text[pos] != quote && text[pos] != '&')
                    ++pos;

                out.append (text.data() + start, pos - start);

                if (atEnd())
                    return failed ("an unterminated attribute value");

                if (text[pos++] == quote)
                    return true;

                if (! readReference (out))
                    return false;
            }
        }

        /** Whether a "base64:" value, JUCE's byte count, a dot and the characters, holds no more
            bytes than its characters can carry. JUCE's decoder makes a block of whatever size
            the count says, up to 2 GB, and would take a negative count for nearly 2^64 bytes. */
        bool checkBinaryValue (const std::string& value)
        {
            const auto dot = value.find ('.');

            if (dot == std::string::npos)
                return true;    // no binary value at all: JUCE's decoder refuses it, and it stays text

            const auto count = std::string_view (value).substr (0, dot);
            const auto carried = ((value.size() - dot - 1) * 6 + 7) / 8;

            if (count.empty() || count.size() > 10
                 || ! std::all_of (count.begin(), count.end(), [] (char c) { return c >= '0' && c <= '9'; })
                 || std::stoull (std::string (count)) > carried)
                return failed ("a binary attribute whose byte count does not match its data");

            return true;
        }

        /** Sets a property as JUCE's reader does: a "base64:" name whose value decodes gives a
            binary property under the rest of the name. */
        bool setAttribute (juce::ValueTree& tree, std::string_view name, const std::string& value)
        {
            constexpr std::string_view base64Prefix = "base64:";
            juce::Identifier id;

            if (name.size() > base64Prefix.size() && name.substr (0, base64Prefix.size()) == base64Prefix)
            {
                juce::MemoryBlock data;

                if (! checkBinaryValue (value))
                    return false;

                if (data.fromBase64Encoding (juce::String::fromUTF8 (value.data(), (int) value.size())))
                {
                    if (! identifierFor (name.substr (base64Prefix.size()), id))
                        return false;

                    if (tree.hasProperty (id))
                        return failed ("an attribute given twice");

                    tree.setProperty (id, juce::var (data), nullptr);
                    return true;
                }
            }

            if (! identifierFor (name, id))
                return false;

            if (tree.hasProperty (id))
                return failed ("an attribute given twice");

            tree.setProperty (id, juce::String::fromUTF8 (value.data(), (int) value.size()), nullptr);
            return true;
        }

        /** A start tag at pos ('<' and a name). Its element is appended to the open one, if any,
            and stays open unless the tag closes it at once. */
        bool readStartTag (juce::ValueTree& element)
        {
            ++pos;
            const auto name = readName();
            juce::Identifier type;

            if (name.empty())
                return failed ("a tag without a name");

            if (open.size() + 1 > (std::size_t) RequestLimits::maximumNestingDepth)
                return failed ("elements nested more than " + std::to_string (RequestLimits::maximumNestingDepth) + " deep");

            if (! countValue() || ! identifierFor (name, type))
                return false;

            element = juce::ValueTree (type);

            if (! open.empty())
                open.back().tree.appendChild (element, nullptr);

            int attributes = 0;
            std::string value;

            for (;;)
            {
                skipSpace();

                if (startsWith ("/>"))
                {
                    pos += 2;
                    return true;
                }

                if (startsWith (">"))
                {
                    ++pos;
                    open.push_back ({ element, name });
                    return true;
                }

                const auto attributeName = readName();

                if (attributeName.empty())
                    return failed (atEnd() ? "an unterminated tag" : "a character that does not belong in a tag");

                if (++attributes > RequestLimits::maximumXmlAttributes)
                    return failed ("an element with more than " + std::to_string (RequestLimits::maximumXmlAttributes) + " attributes");

                skipSpace();

                if (peek() != '=')
                    return failed ("an attribute without a value");

                ++pos;
                skipSpace();
                value.clear();

                if (! countValue() || ! readAttributeValue (value) || ! setAttribute (element, attributeName, value))
                    return false;
            }
        }

        /** The content of the open elements, up to the end tag of the root (nothing when the
            root closed itself). */
        bool readContent()
        {
            while (! open.empty())
            {
                // Text is dropped, as ValueTrees have nothing to hold it.
                const auto next = text.find ('<', pos);

                if (next == std::string_view::npos)
                    return failed ("unclosed elements");

                pos = next;
                bool skipped = false;

                if (! skipIgnoredMarkup (true, skipped))
                    return false;

                if (skipped)
                    continue;

                if (startsWith ("</"))
                {
                    pos += 2;
                    const auto name = readName();
                    skipSpace();

                    if (name != open.back().name || peek() != '>')
                        return failed ("an end tag that does not match its start tag");

                    ++pos;
                    open.pop_back();
                }
                else if (startsWith ("<!"))
                {
                    return failed ("markup that does not belong in an element");
                }
                else
                {
                    juce::ValueTree child;

                    if (! readStartTag (child))
                        return false;
                }
            }

            return true;
        }
    };
}

bool readValueTreeXml (std::string_view text, juce::ValueTree& out, std::string& reason)
{
    XmlTreeReader reader (text);
    auto tree = reader.read();

    if (! tree.isValid())
    {
        reason = reader.reason.empty() ? "no element" : reader.reason;
        return false;
    }

    out = tree;
    return true;
}
