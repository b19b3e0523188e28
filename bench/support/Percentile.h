#pragma once

#include <vector>

namespace tembrel::bench
{

/** The value at fraction p (0..1) of the sorted values: rank p * (count - 1), rounded to the
    nearest, halves up. The values must not be empty. */
double percentile (std::vector<double> values, double p);

/** The upper middle value for an even count, the middle one otherwise. */
double median (std::vector<double> values);

} // namespace tembrel::bench
