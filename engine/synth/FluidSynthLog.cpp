#include "FluidSynthLog.h"
#include "LogLineBudget.h"

#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <cstring>

namespace daw::FluidSynthLog
{

namespace
{
    struct Line
    {
        std::atomic<bool> ready { false };
        int level = 0;
        std::array<char, maxLineLength + 1> text {};
    };

    /** Many writers (any thread FluidSynth runs on), one reader. A writer claims the next slot
        only while the ring has room; the reader frees a slot after copying it. */
    struct Queue
    {
        std::array<Line, capacity> lines;
        std::atomic<juce::uint32> written { 0 }, read { 0 };
        std::atomic<int> dropped { 0 };
    };

    Queue& queue()
    {
        static Queue q;
        return q;
    }

    /** What the writing side keeps: the budget and the lines it held back. */
    struct Writer
    {
        LogLineBudget budget { burstLines, linesPerSecond };
        juce::int64 heldBack = 0;
        double lastReportSeconds = -1.0;
    };

    Writer& writer()
    {
        static Writer w;
        return w;
    }

    double nowSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() * 0.001;
    }

    void reportDropped (double now)
    {
        auto& w = writer();
        w.heldBack += queue().dropped.exchange (0);

        if (w.heldBack == 0 || (w.lastReportSeconds >= 0.0 && now < w.lastReportSeconds + droppedReportSeconds))
            return;

        juce::Logger::writeToLog ("fluidsynth: " + juce::String (w.heldBack) + " more messages were dropped");
        w.heldBack = 0;
        w.lastReportSeconds = now;
    }

    void logFunction (int level, const char* message, void*)
    {
        push (level, message);
    }

    const char* levelName (int level)
    {
        return level == FLUID_PANIC ? "panic" : "error";
    }
}

void install()
{
    static const bool done = []
    {
        queue();

        for (auto level : { FLUID_WARN, FLUID_INFO, FLUID_DBG })
            fluid_set_log_function (level, nullptr, nullptr);

        for (auto level : { FLUID_PANIC, FLUID_ERR })
            fluid_set_log_function (level, logFunction, nullptr);

        return true;
    }();

    juce::ignoreUnused (done);
}

void push (int level, const char* message) noexcept
{
    auto& q = queue();
    auto slot = q.written.load();

    do
    {
        if (slot - q.read.load() >= (juce::uint32) capacity)
        {
            q.dropped.fetch_add (1);
            return;
        }
    }
    while (! q.written.compare_exchange_weak (slot, slot + 1));

    auto& line = q.lines[slot % capacity];
    line.level = level;
    std::strncpy (line.text.data(), message != nullptr ? message : "", maxLineLength);
    line.text[maxLineLength] = 0;
    line.ready.store (true);
}

void writePendingLines()
{
    auto& q = queue();
    const auto now = nowSeconds();

    for (;;)
    {
        auto slot = q.read.load();
        auto& line = q.lines[slot % capacity];

        // A writer that claimed this slot may still be filling it; its line comes next time.
        if (slot == q.written.load() || ! line.ready.load())
            break;

        // Freed before it is written, so the queue has room again at once.
        juce::String text;

        if (writer().budget.take (1, now) == 1)
            text = juce::String ("fluidsynth: ") + levelName (line.level) + ": " + juce::String::fromUTF8 (line.text.data());
        else
            ++writer().heldBack;

        line.ready.store (false);
        q.read.store (slot + 1);

        if (text.isNotEmpty())
            juce::Logger::writeToLog (text);
    }

    reportDropped (now);
}

void writeRepeatedLine (const juce::String& line, int count)
{
    const auto granted = writer().budget.take (count, nowSeconds());

    for (int i = 0; i < granted; ++i)
        juce::Logger::writeToLog (line);

    writer().heldBack += count - granted;
}

void resetBudget()
{
    writer().budget.refill();
    writer().lastReportSeconds = -1.0;
}

int getNumPendingLines() noexcept
{
    auto& q = queue();
    return (int) (q.written.load() - q.read.load());
}

} // namespace daw::FluidSynthLog
