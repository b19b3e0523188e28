/*
 * Turns request values into positions, time units, track ids and track kinds. Each parser writes
 * its output only when it returns true. Unit names are shared through unitFromText. Track names
 * "b<n>" and "a<n>" become offsets from the backing and audio bases, with the sum checked against
 * the int range.
 */
#include "server/request/RequestParsers.h"
#include "protocol/IntText.h"

#include <climits>

namespace
{
    bool unitFromText (const RequestValue& v, TimeUnit& out)
    {
        if (equalsString (v, "s"))                              { out = TimeUnit::seconds; return true; }
        if (equalsString (v, "ms"))                             { out = TimeUnit::milliseconds; return true; }
        if (equalsString (v, "b") || equalsString (v, "beats")) { out = TimeUnit::beats; return true; }
        return false;
    }

    bool offsetTrackId (TrackId first, const char* digits, TrackId& out)
    {
        // The sum is taken in long long so that an id beyond the int range can be seen and refused
        // below.
        auto id = (long long) first + readLeadingInt (digits);

        if (id < INT_MIN || id > INT_MAX)
            return false;

        out = (TrackId) id;
        return true;
    }
}

bool parsePosition (const RequestValue& v, Position& out, TimeUnit defaultUnit)
{
    if (v.isNumber())
    {
        out = { v.getNumber(), defaultUnit };
        return true;
    }

    // The array form needs exactly two items, for example [1.5, "ms"]; an unknown unit text fails
    // the whole value.
    if (v.isArray() && v.size() == 2 && v[0].isNumber() && v[1].isString())
    {
        TimeUnit unit;

        if (! unitFromText (v[1], unit))
            return false;

        out = { v[0].getNumber(), unit };
        return true;
    }

    return false;
}

bool parseTimeUnit (const RequestValue& v, TimeUnit& out, TimeUnit defaultUnit)
{
    // false is not treated like true; it goes on to unitFromText, which refuses it.
    if (v.isNull() || v.isTrue())
    {
        out = defaultUnit;
        return true;
    }

    return unitFromText (v, out);
}

bool parseTrackId (const RequestValue& v, TrackId& out, bool allowAll)
{
    if (allowAll && equalsString (v, "all"))
    {
        out = TrackIds::all;
        return true;
    }

    if (equalsString (v, "click"))
    {
        out = TrackIds::click;
        return true;
    }

    if (v.isInteger())
    {
        // A negative integer is refused rather than passed through as an id.
        if (v.getInteger() < 0)
            return false;

        out = v.getInteger();
        return true;
    }

    if (! v.isString())
        return false;

    // The C-string length: the text ends at its first NUL.
    auto* text = v.getString();

    // A prefix letter alone, such as "b", is refused; "b7" gives firstBacking + 7.
    if (text[0] == '\0' || text[1] == '\0')
        return false;

    if (text[0] == 'b')
        return offsetTrackId (TrackIds::firstBacking, text + 1, out);

    // Excluding "all" here means that, when allowAll is false, "all" is refused rather than read
    // as an audio offset.
    if (text[0] == 'a' && ! equalsString (v, "all"))
        return offsetTrackId (TrackIds::firstAudio, text + 1, out);

    return false;
}

bool parseTrackKind (const RequestValue& v, TrackKind& out, TrackKind defaultKind)
{
    if (v.isNull())               { out = defaultKind; return true; }
    if (equalsString (v, "midi"))  { out = TrackKind::midi; return true; }
    if (equalsString (v, "audio")) { out = TrackKind::audio; return true; }
    if (equalsString (v, "click")) { out = TrackKind::click; return true; }
    return false;
}
