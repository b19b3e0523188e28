#pragma once

#include <cstdio>
#include <string>

/** The unit a Position is counted in. Beats are quarter notes on the edit's tempo map. */
enum class TimeUnit : int
{
    beats = 0,
    seconds = 1,
    milliseconds = 2
};

/** A point in time as the controlling application names it: a number and its unit.
    Converting it to edit time needs an edit's tempo map and is done by the engine. */
struct Position
{
    double value = 0.0;
    TimeUnit unit = TimeUnit::seconds;

    /** The text form used in log lines, always with six decimals: "12.500000 s", "8.000000 beats". */
    std::string toString() const
    {
        return std::to_string (value) + " " + unitName (unit);
    }

    static const char* unitName (TimeUnit u)
    {
        switch (u)
        {
            case TimeUnit::beats:        return "beats";
            case TimeUnit::seconds:      return "s";
            case TimeUnit::milliseconds: return "ms";
        }

        return "?";
    }

    bool operator== (const Position& other) const  { return value == other.value && unit == other.unit; }
    bool operator!= (const Position& other) const  { return ! operator== (other); }
};
