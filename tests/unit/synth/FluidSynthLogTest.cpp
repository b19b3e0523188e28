#include "SynthTestFixture.h"

#include "engine/synth/FluidSynthLog.h"

#if TEMBREL_COUNT_ALLOCATIONS
 #include "support/AllocationCounter.h"
#endif

#include <thread>

namespace tembrel::test
{

class FluidSynthLogTest : public SynthTest
{
public:
    FluidSynthLogTest()     { daw::FluidSynthLog::writePendingLines(); }
};

TEST_F (FluidSynthLogTest, ErrorsFromARenderingThreadWaitForTheMessageThread)
{
    LogCapture log;
    int allocations = -1;

    std::thread renderThread ([&]
    {
       #if TEMBREL_COUNT_ALLOCATIONS
        ScopedAllocationCounter counter;
       #endif

        fluid_log (FLUID_ERR, "voice %d lost", 7);
        fluid_log (FLUID_PANIC, "%s", "out of memory");
        fluid_log (FLUID_WARN, "a warning nobody needs");

       #if TEMBREL_COUNT_ALLOCATIONS
        allocations = counter.getNumAllocations();
       #else
        allocations = 0;
       #endif
    });

    renderThread.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (log.getLines().isEmpty());
    EXPECT_EQ (daw::FluidSynthLog::getNumPendingLines(), 2);

    synth->writePendingLogLines();

    EXPECT_EQ (log.getLines(), juce::StringArray ({ "fluidsynth: error: voice 7 lost", "fluidsynth: panic: out of memory" }));
    EXPECT_EQ (daw::FluidSynthLog::getNumPendingLines(), 0);
}

TEST_F (FluidSynthLogTest, AFullQueueDropsAndCountsTheRest)
{
    LogCapture log;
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
