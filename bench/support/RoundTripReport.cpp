/*
 * Prints two sides' p50 and p99 round-trip times and the first-over-second ratios under the
 * report's labels.
 */
#include "RoundTripReport.h"

#include <cstdio>

namespace tembrel::bench
{

void printRoundTripReport (const RoundTripReport& report, const InterleavedTimes& times, int blockSize)
{
    // percentile sorts a copy on each call, so both vectors must be non-empty.
    const auto firstP50 = percentile (times.first, 0.5), firstP99 = percentile (times.first, 0.99);
    const auto secondP50 = percentile (times.second, 0.5), secondP99 = percentile (times.second, 0.99);

    std::printf ("%s, %zu requests per side, interleaved in blocks of %d\n", report.title, times.first.size(), blockSize);
    std::printf ("  %s p50 %8.1f us   p99 %8.1f us\n", report.firstName, firstP50, firstP99);
    std::printf ("  %s p50 %8.1f us   p99 %8.1f us\n", report.secondName, secondP50, secondP99);
    // A ratio above 1 means the first side is slower.
    std::printf ("  %s: p50 %.2f   p99 %.2f   (goal: %s)\n", report.ratioName, firstP50 / secondP50, firstP99 / secondP99, report.goal);
}

} // namespace tembrel::bench
