#pragma once

#include <algorithm>

namespace daw
{

/** How many lines a log may write: a first burst at once, then a steady trickle, so that
    something that goes wrong on every audio block cannot flood the log file. The caller counts
    what it was not allowed to write. One thread at a time. */
class LogLineBudget
{
public:
    LogLineBudget (int burstLines, double linesPerSecond) noexcept
        : burst (burstLines), rate (linesPerSecond), available (burstLines) {}

    /** How many of the wanted lines may be written at this time (seconds of a steady clock); they
        are taken from the budget. A clock that goes back refills nothing. */
    int take (int wanted, double nowSeconds) noexcept
    {
        if (lastSeconds >= 0.0 && nowSeconds > lastSeconds)
            available = std::min ((double) burst, available + (nowSeconds - lastSeconds) * rate);

        lastSeconds = std::max (lastSeconds, nowSeconds);

        const int granted = std::clamp (wanted, 0, (int) available);
        available -= granted;
        return granted;
    }

    /** The whole burst is available again. */
    void refill() noexcept              { available = burst; }

private:
    const int burst;
    const double rate;
    double available;
    double lastSeconds = -1.0;
};

} // namespace daw
