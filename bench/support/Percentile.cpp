#include "Percentile.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tembrel::bench
{

double percentile (std::vector<double> values, double p)
{
    std::sort (values.begin(), values.end());
    return values[(std::size_t) (p * (double) (values.size() - 1) + 0.5)];
}

double median (std::vector<double> values)
{
    // For p = 0.5 the rank is exactly size / 2: the upper middle value of an even count.
    return percentile (std::move (values), 0.5);
}

} // namespace tembrel::bench
