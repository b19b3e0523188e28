#pragma once

/** Names a song track: n >= 0 the n-th MIDI track, 1000 + n the n-th audio track,
    2000 + n the n-th backing track, -2 the click track and -1 every track. */
using TrackId = int;

namespace TrackIds
{
    constexpr TrackId all = -1;
    constexpr TrackId click = -2;
    constexpr TrackId firstAudio = 1000;
    constexpr TrackId firstBacking = 2000;
}

/** A track of the listener edit. */
enum class TrackKind : int
{
    click = 0,
    midi = 1,
    audio = 2
};

/** The two edits: 0 is the song, 1 the listener. */
using ContextId = int;

namespace ContextIds
{
    constexpr ContextId song = 0;
    constexpr ContextId listener = 1;
}

/** The two flags of getDevicesJson, by name: getDevicesJson (audio, noMidi). */
namespace DevicesJsonParts
{
    constexpr bool audio = true;
    constexpr bool noAudio = false;
    constexpr bool midi = true;
    constexpr bool noMidi = false;
}

/** Both edits place protocol time 0 at this edit time, leaving room for a recording pre-roll.
    Convert with protocolToEditSeconds and editToProtocolSeconds rather than adding it by hand. */
constexpr double leadInSeconds = 4.0;

/** The edit time of a time as requests and notifications count it. */
constexpr double protocolToEditSeconds (double protocolSeconds) noexcept { return protocolSeconds + leadInSeconds; }

/** The time requests and notifications give for an edit time: protocolToEditSeconds undone. */
constexpr double editToProtocolSeconds (double editSeconds) noexcept { return editSeconds - leadInSeconds; }
