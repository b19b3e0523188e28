#pragma once

#include "SideBySide.h"

namespace tembrel::bench
{

/** What the round-trip benchmarks print about two sides: their names (padded so that the figures
    line up) and the ratio's name and goal. */
struct RoundTripReport
{
    const char* title;
    const char* firstName;
    const char* secondName;
    const char* ratioName;
    const char* goal;
};

/** Prints p50 and p99 of both sides and their ratios, first over second. */
void printRoundTripReport (const RoundTripReport&, const InterleavedTimes&, int blockSize);

} // namespace tembrel::bench
