/*
 * Checks that fluid_log messages are queued, not written on the thread that logs them. Only errors
 * and panics are kept. The queue is written later by FluidSynthLog::writePendingLines or the
 * synth's writePendingLogLines. Lines beyond capacity are dropped and reported as a count,
 * concurrent threads each keep whole lines, and LogLineBudget limits a flood to a burst followed
 * by a steady rate. The queue and budget are static, so the fixture constructor flushes leftover
 * lines and resets the budget before each test.
 */
#include "SynthTestFixture.h"

#include "engine/synth/FluidSynthLog.h"
#include "engine/synth/LogLineBudget.h"

#if TEMBREL_COUNT_ALLOCATIONS
 #include "support/AllocationCounter.h"
#endif

#include <thread>

namespace tembrel::test
{

class FluidSynthLogTest : public SynthTest
{
public:
    FluidSynthLogTest()
    {
        // Clears anything an earlier test left queued; resetting the budget restores its full
        // burst.
        daw::FluidSynthLog::writePendingLines();
        daw::FluidSynthLog::resetBudget();
    }
};

TEST_F (FluidSynthLogTest, ErrorsFromARenderingThreadWaitForTheMessageThread)
{
    LogCapture log;
    // Starts at -1 so that a thread that never sets it fails the check.
    int allocations = -1;

    std::thread renderThread ([&]
    {
       #if TEMBREL_COUNT_ALLOCATIONS
        ScopedAllocationCounter counter;
       #endif

        fluid_log (FLUID_ERR, "voice %d lost", 7);
        fluid_log (FLUID_PANIC, "%s", "out of memory");
        // A warning is not queued, which is why only 2 lines are pending afterwards.
        fluid_log (FLUID_WARN, "a warning nobody needs");

       #if TEMBREL_COUNT_ALLOCATIONS
        allocations = counter.getNumAllocations();
       #else
        allocations = 0;
       #endif
    });

    renderThread.join();

    // Logging from the rendering thread must not allocate. Without allocation counting the thread
    // sets 0, so this check passes trivially.
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (log.getLines().isEmpty());
    // Nothing reaches the log until the owning thread writes the queue.
    EXPECT_EQ (daw::FluidSynthLog::getNumPendingLines(), 2);

    synth->writePendingLogLines();

    EXPECT_EQ (log.getLines(), juce::StringArray ({ "fluidsynth: error: voice 7 lost", "fluidsynth: panic: out of memory" }));
    EXPECT_EQ (daw::FluidSynthLog::getNumPendingLines(), 0);
}

TEST_F (FluidSynthLogTest, AFullQueueDropsAndCountsTheRest)
{
    LogCapture log;
    // Ten more lines than the queue holds. The first capacity lines are kept, and one report of 10
    // dropped messages follows, giving capacity + 1 lines in all.
    auto total = daw::FluidSynthLog::capacity + 10;

    for (int i = 0; i < total; ++i)
        fluid_log (FLUID_ERR, "line %d", i);

    daw::FluidSynthLog::writePendingLines();

    auto lines = log.getLines();
    ASSERT_EQ (lines.size(), daw::FluidSynthLog::capacity + 1);
    EXPECT_EQ (lines[0], "fluidsynth: error: line 0");
    EXPECT_EQ (lines[daw::FluidSynthLog::capacity - 1], "fluidsynth: error: line " + juce::String (daw::FluidSynthLog::capacity - 1));
    EXPECT_EQ (lines.getReference (lines.size() - 1), "fluidsynth: 10 more messages were dropped");

    // Room again once written.
    fluid_log (FLUID_ERR, "after");
    daw::FluidSynthLog::writePendingLines();
    EXPECT_EQ (log.getLines().getReference (log.getLines().size() - 1), "fluidsynth: error: after");
}

// Four threads log 10 lines each, which makes 40. Every line must appear whole, but their order is
// not checked.
TEST_F (FluidSynthLogTest, LinesFromManyThreadsAreAllKeptWhole)
{
    LogCapture log;
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t]
        {
            for (int i = 0; i < 10; ++i)
                fluid_log (FLUID_ERR, "thread %d line %d", t, i);
        });

    for (auto& t : threads)
        t.join();

    daw::FluidSynthLog::writePendingLines();

    auto lines = log.getLines();
    EXPECT_EQ (lines.size(), 40);

    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE (lines.contains ("fluidsynth: error: thread " + juce::String (t) + " line " + juce::String (i)));
}

// A render thread logs without pause while this thread writes the queue every 5 ms and offers a
// repeated line of 1000 messages, for 1.5 s. allowed is the burst plus the rate times the elapsed
// time, rounded up. More than 100 times that is sent, so only the budget can keep the count of
// written lines within allowed. Drop reports are counted apart from the lines.
TEST_F (FluidSynthLogTest, AFloodFromARenderingThreadReachesTheLogAsABurstThenATrickle)
{
    LogCapture log;
    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };

    // A synthesiser failing on every block, as two threads rendering one synthesiser did.
    std::thread renderThread ([&]
    {
        while (! stop.load())
        {
            fluid_log (FLUID_ERR, "voice %d lost", sent.load());
            ++sent;
        }
    });

    const auto start = juce::Time::getMillisecondCounterHiRes() * 0.001;
    int failures = 0;

    while (juce::Time::getMillisecondCounterHiRes() * 0.001 < start + 1.5)
    {
        synth->writePendingLogLines();
        // The repeated line is offered as 1000 repeats, and the test counts them as 1000 messages
        // sent.
        daw::FluidSynthLog::writeRepeatedLine ("noteOn/noteOff failed", 1000);
        failures += 1000;
        juce::Thread::sleep (5);
    }

    stop = true;
    renderThread.join();
    synth->writePendingLogLines();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() * 0.001 - start;

    const auto lines = log.getLines();
    const auto allowed = daw::FluidSynthLog::burstLines + (int) std::ceil (elapsed * daw::FluidSynthLog::linesPerSecond);
    juce::StringArray reports;

    for (const auto& line : lines)
        if (line.startsWith ("fluidsynth: ") && line.endsWith (" more messages were dropped"))
            reports.add (line);

    EXPECT_GT (sent.load() + failures, 100 * allowed);
    EXPECT_LE (lines.size() - reports.size(), allowed);
    EXPECT_GE (lines.size() - reports.size(), daw::FluidSynthLog::burstLines);
    // What was held back is counted, once per report interval at most.
    EXPECT_GE (reports.size(), 1);
    // At most one report is allowed per droppedReportSeconds of elapsed time, plus the first.
    EXPECT_LE (reports.size(), 1 + (int) (elapsed / daw::FluidSynthLog::droppedReportSeconds));
}

// The budget here has a burst of 5 and a rate of 2 lines a second. At 100.0 the long pause refills
// only to 5, so 5 of the 50 wanted are granted. One second later 2 lines have refilled, so a
// negative request gets 0 and the next request gets 2.
TEST (LogLineBudget, GrantsABurstThenTheRateAndNeverMoreThanTheBurst)
{
    struct Step { double now; int wanted; int granted; };
    const Step steps[] = {
        { 10.0, 3, 3 },     // from a burst of 5
        { 10.0, 5, 2 },     // the rest of it
        { 10.5, 5, 1 },     // 2 lines a second: one more after half a second
        { 10.5, 1, 0 },
        { 9.0, 5, 0 },      // a clock going back refills nothing
        { 100.0, 50, 5 },   // a long pause refills only the burst
        { 101.0, -1, 0 },
        { 101.0, 2, 2 },
    };

    daw::LogLineBudget budget (5, 2.0);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.now);
        EXPECT_EQ (budget.take (step.wanted, step.now), step.granted);
    }
}

// FluidSynth's own load error goes through the queue and shows up only once the pending lines are
// written.
TEST_F (FluidSynthLogTest, AnUnreadableSoundFontIsReportedThroughTheLogger)
{
    LogCapture log;
    auto garbage = folder.getFile().getChildFile ("garbage.sf2");
    ASSERT_TRUE (garbage.replaceWithText ("this is not a SoundFont"));

    EXPECT_FALSE (synth->loadSoundfont (garbage));
    synth->writePendingLogLines();

    EXPECT_FALSE (log.startingWith ("fluidsynth: error: ").isEmpty());
}

} // namespace tembrel::test
