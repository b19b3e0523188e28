#pragma once

#include <algorithm>

namespace daw
{

/** Edit time in seconds. A distinct type so that beats and seconds never mix silently. */
struct TimeDuration
{
    static constexpr TimeDuration fromSeconds (double s) noexcept   { return { s }; }
    constexpr double inSeconds() const noexcept                      { return seconds; }
    double seconds = 0.0;
};

struct TimePosition
{
    static constexpr TimePosition fromSeconds (double s) noexcept   { return { s }; }
    constexpr double inSeconds() const noexcept                      { return seconds; }
    double seconds = 0.0;
};

struct BeatDuration
{
    static constexpr BeatDuration fromBeats (double b) noexcept     { return { b }; }
    constexpr double inBeats() const noexcept                        { return beats; }
    double beats = 0.0;
};

struct BeatPosition
{
    static constexpr BeatPosition fromBeats (double b) noexcept     { return { b }; }
    constexpr double inBeats() const noexcept                        { return beats; }
    double beats = 0.0;
};

inline TimePosition operator+ (TimePosition p, TimeDuration d) noexcept  { return { p.seconds + d.seconds }; }
inline TimePosition operator- (TimePosition p, TimeDuration d) noexcept  { return { p.seconds - d.seconds }; }
inline TimeDuration operator- (TimePosition a, TimePosition b) noexcept  { return { a.seconds - b.seconds }; }
inline BeatPosition operator+ (BeatPosition p, BeatDuration d) noexcept  { return { p.beats + d.beats }; }

/** A half-open range [start, end) of edit time. */
struct TimeRange
{
    TimeRange() = default;
    TimeRange (TimePosition s, TimePosition e) noexcept : start (std::min (s.seconds, e.seconds)), end (std::max (s.seconds, e.seconds)) {}
    TimeRange (TimePosition s, TimeDuration length) noexcept : TimeRange (s, s + length) {}

    static TimeRange between (double s, double e) noexcept   { return { TimePosition::fromSeconds (s), TimePosition::fromSeconds (e) }; }

    TimePosition getStart() const noexcept     { return TimePosition::fromSeconds (start); }
    TimePosition getEnd() const noexcept       { return TimePosition::fromSeconds (end); }
    TimeDuration getLength() const noexcept    { return TimeDuration::fromSeconds (end - start); }
    bool isEmpty() const noexcept              { return end <= start; }

    bool contains (TimePosition t) const noexcept   { return t.seconds >= start && t.seconds < end; }
    /** True when the two ranges share more than a single point. */
    bool overlaps (TimeRange other) const noexcept  { return other.start < end && start < other.end; }
    bool containsRange (TimeRange other) const noexcept { return other.start >= start && other.end <= end; }

    double start = 0.0, end = 0.0;
};

/** Where a clip sits: its edit-time range and how far into its source it starts. */
struct ClipPosition
{
    TimeRange time;
    double offset = 0.0;    // seconds into the source

    TimePosition getStart() const noexcept    { return time.getStart(); }
    TimePosition getEnd() const noexcept      { return time.getEnd(); }
    TimeDuration getLength() const noexcept   { return time.getLength(); }
    double getOffset() const noexcept         { return offset; }
};

/** Edits never reach beyond 48 hours. */
constexpr double maximumEditLengthSeconds = 172800.0;

/** An edit time held within 48 hours either side of 0, so that any requested time, however far
    out, stays a time that sample counts and play ranges can hold. NaN counts as 0. */
inline double holdToEditLimits (double seconds) noexcept
{
    if (seconds != seconds)
        return 0.0;

    return seconds < -maximumEditLengthSeconds ? -maximumEditLengthSeconds
         : seconds > maximumEditLengthSeconds ? maximumEditLengthSeconds
         : seconds;
}

} // namespace daw
