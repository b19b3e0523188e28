/*
 * Tests runJobWhileDispatching, which runs a ThreadPoolJobWithProgress while the message loop
 * keeps dispatching, and reports through a progress callback and an end callback. TimedJob works
 * in 5 ms steps until its set time has passed or it is asked to exit. Reports records when each
 * callback came and in which order. The tests check that a short job gives only the end call, that
 * a long one gives spaced, rising progress while other messages are still served, and that
 * stopping the dispatch loop returns false and stops the job.
 */
#include "engine/render/TaskRunner.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <atomic>

namespace
{
    /** A job that works for a set time in short steps and reports how far it has got. */
    struct TimedJob : public daw::ThreadPoolJobWithProgress
    {
        explicit TimedJob (double ms) : ThreadPoolJobWithProgress ("Timed"), durationMs (ms) {}

        JobStatus runJob() override
        {
            // The start is taken on the first call, so the duration counts from when the job first
            // runs, not from construction.
            if (startMs == 0.0)
                startMs = juce::Time::getMillisecondCounterHiRes();

            ++calls;
            juce::Thread::sleep (5);
            const auto done = (juce::Time::getMillisecondCounterHiRes() - startMs) / durationMs;
            // Clamped so that running over time reports exactly 1.
            progress = (float) juce::jmin (1.0, done);

            if (shouldExit())
                stoppedEarly = true;

            // The job ends either when its time is up or as soon as it is asked to exit.
            return done >= 1.0 || shouldExit() ? jobHasFinished : jobNeedsRunningAgain;
        }

        float getCurrentTaskProgress() override    { return progress; }

        const double durationMs;
        double startMs = 0.0;
        // These are atomic because the job's thread writes them while the test thread reads them.
        std::atomic<float> progress { 0.0f };
        std::atomic<int> calls { 0 };
        std::atomic<bool> stoppedEarly { false };
    };

    struct Reports
    {
        std::vector<std::pair<juce::int64, float>> progress;
        std::vector<std::string> order;
        juce::int64 start = juce::Time::currentTimeMillis();

        // Times are measured from the moment Reports was built.
        auto onProgress()   { return [this] (float p) { progress.push_back ({ juce::Time::currentTimeMillis() - start, p }); order.push_back ("progress"); }; }
        auto onEnd()        { return [this] { order.push_back ("end"); }; }
    };

    TEST (TaskRunner, AShortJobReportsOnlyItsEnd)
    {
        juce::ScopedJuceInitialiser_GUI init;
        TimedJob job (100.0);
        Reports reports;

        EXPECT_TRUE (runJobWhileDispatching (job, reports.onProgress(), reports.onEnd()));
        EXPECT_EQ (reports.order, std::vector<std::string> { "end" });
        EXPECT_FLOAT_EQ (job.progress, 1.0f);
    }

    TEST (TaskRunner, ALongerJobReportsRisingProgressMoreThanHalfASecondApart)
    {
        juce::ScopedJuceInitialiser_GUI init;
        // At 2200 ms, with reports more than 500 ms apart, there is room for 2 to 4 progress
        // calls.
        TimedJob job (2200.0);
        Reports reports;

        // Messages posted during the job are served while it runs.
        std::atomic<int> served { 0 };
        juce::Timer::callAfterDelay (300, [&] { ++served; });

        EXPECT_TRUE (runJobWhileDispatching (job, reports.onProgress(), reports.onEnd()));
        EXPECT_EQ (served.load(), 1);
        ASSERT_GE (reports.progress.size(), 2u);
        EXPECT_LE (reports.progress.size(), 4u);
        EXPECT_EQ (reports.order.back(), "end");

        juce::int64 last = 0;
        float lastProgress = 0.0f;

        for (auto [time, progress] : reports.progress)
        {
            // The first report must also come more than 500 ms after the start.
            EXPECT_GT (time - last, 500);
            EXPECT_GT (progress, lastProgress);
            // Every progress report comes before the job is done; completion shows only as the end
            // call.
            EXPECT_LT (progress, 1.0f);
            last = time;
            lastProgress = progress;
        }
    }

    TEST (TaskRunner, QuittingEndsTheLoopAtOnceAndStopsTheJob)
    {
        juce::ScopedJuceInitialiser_GUI init;
        TimedJob job (60000.0);
        Reports reports;
        // Stopping the loop after 200 ms must cut the 60-second job short.
        juce::Timer::callAfterDelay (200, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });

        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (runJobWhileDispatching (job, reports.onProgress(), reports.onEnd()));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 10000.0);
        EXPECT_EQ (reports.order, std::vector<std::string> { "end" });
        EXPECT_TRUE (job.stoppedEarly);
        EXPECT_LT (job.progress, 1.0f);
    }
}
