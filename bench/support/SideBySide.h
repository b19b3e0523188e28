#pragma once

#include "Percentile.h"

#include <utility>
#include <vector>

namespace tembrel::bench
{

/** Runs the baseline and then the measured side, `runs` times in turn, so that both see the same
    page cache and machine load. Gives what each run of each side returned (baseline, measured). */
template <typename Baseline, typename Measured>
auto figuresTakenInTurn (int runs, Baseline&& baseline, Measured&& measured)
{
    std::pair<std::vector<decltype (baseline())>, std::vector<decltype (measured())>> figures;

    for (int i = 0; i < runs; ++i)
    {
        figures.first.push_back (baseline());
        figures.second.push_back (measured());
    }

    return figures;
}

/** As figuresTakenInTurn, where each side returns one figure; gives the medians (baseline, measured). */
template <typename Baseline, typename Measured>
std::pair<double, double> mediansTakenInTurn (int runs, Baseline&& baseline, Measured&& measured)
{
    auto figures = figuresTakenInTurn (runs, baseline, measured);
    return { median (std::move (figures.first)), median (std::move (figures.second)) };
}

/** Round-trip times of two sides, gathered in alternating blocks. */
struct InterleavedTimes
{
    std::vector<double> first, second;
};

/** Warms both paths up with 200 calls each, then times `perSide` calls of each side (rounded up to
    whole blocks), alternating in blocks of `blockSize` so that slow phases of the machine fall on
    both. Each side is called with the running number of its call and returns its time. */
template <typename First, typename Second>
InterleavedTimes timeInterleavedBlocks (int perSide, int blockSize, First&& first, Second&& second)
{
    for (int i = 0; i < 200; ++i)
    {
        first (i);
        second (i);
    }

    InterleavedTimes times;

    for (int done = 0; done < perSide; done += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
            times.first.push_back (first (done + i));

        for (int i = 0; i < blockSize; ++i)
            times.second.push_back (second (done + i));
    }

    return times;
}

} // namespace tembrel::bench
