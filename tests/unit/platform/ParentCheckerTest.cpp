/*
 * Checks ParentChecker, which watches a process id on its own thread, checking once per given
 * interval in milliseconds, and calls a callback when that process is gone. Each test spawns a
 * sleep process to watch and kills it when the end should be noticed. waitFor polls the flag
 * because the callback runs on the checker's thread. The last test checks the own process id and
 * narrow file names.
 */
#include "platform/FileNames.h"
#include "platform/ParentChecker.h"
#include "platform/ProcessId.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    /** A stand-in parent: a sleeping child process that the test can end. */
    struct SleepingProcess
    {
        SleepingProcess()
        {
            char sleepName[] = "sleep";
            char seconds[] = "60";
            char* argv[] = { sleepName, seconds, nullptr };
            // posix_spawnp searches PATH for sleep; argv needs writable char arrays, hence the
            // local buffers.
            EXPECT_EQ (posix_spawnp (&pid, "sleep", nullptr, nullptr, argv, environ), 0);
        }

        ~SleepingProcess()  { end(); }

        void end()
        {
            if (pid > 0)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
                // Reaping with waitpid frees the id, so later lookups of it fail with ESRCH.
                // Setting pid to -1 makes a second call to end do nothing.
                pid = -1;
            }
        }

        pid_t pid = -1;
    };

    bool waitFor (const std::atomic<bool>& flag, int timeoutMs)
    {
        // Polls every 10 ms until the flag is set or timeoutMs has passed, then returns the flag
        // as it stands.
        for (int waited = 0; ! flag && waited < timeoutMs; waited += 10)
            juce::Thread::sleep (10);

        return flag;
    }

    TEST (ParentChecker, NoticesTheEndOfTheParent)
    {
        LogCapture log;
        SleepingProcess parent;
        std::atomic<bool> ended { false };

        // Declared after ended, so checker is destroyed before the flag its callback writes.
        ParentChecker checker ((juce::uint32) parent.pid, 50, [&] { ended = true; });
        ASSERT_TRUE (checker.isWatching());
        checker.startThread();

        // 120 ms covers two checks at a 50 ms interval, during which the live process must not
        // trigger the callback.
        juce::Thread::sleep (120);
        EXPECT_FALSE (ended);

        parent.end();
        EXPECT_TRUE (waitFor (ended, 5000));
    }

    TEST (ParentChecker, LogsTheQuitLineWithTheProcessId)
    {
        LogCapture log;
        SleepingProcess parent;
        std::atomic<bool> ended { false };
        auto id = (juce::uint32) parent.pid;

        ParentChecker checker (id, 20, [&] { ended = true; });
        checker.startThread();
        parent.end();

        ASSERT_TRUE (waitFor (ended, 5000));
        EXPECT_TRUE (log.getLines().contains ("juce::Process parent (" + juce::String (id) + ") seems to have terminated, quitting"));
    }

    TEST (ParentChecker, ProcessThatDoesNotExistGivesNoWatch)
    {
        LogCapture log;
        SleepingProcess gone;
        auto id = (juce::uint32) gone.pid;
        gone.end();

        std::atomic<bool> ended { false };
        // The id belongs to a process that has already been reaped, so the constructor logs the
        // failed lookup with ESRCH and sets up no watch.
        ParentChecker checker (id, 20, [&] { ended = true; });

        EXPECT_FALSE (checker.isWatching());
        EXPECT_TRUE (log.getLines().contains ("Could not get process " + juce::String (id) + ", error " + juce::String (ESRCH)));

        checker.startThread();
        // Without a watch the thread ends on its own, and the callback never runs.
        EXPECT_TRUE (checker.waitForThreadToExit (2000));
        EXPECT_FALSE (ended);
    }

    TEST (ParentChecker, StoppingWakesTheWaitAtOnce)
    {
        SleepingProcess parent;
        std::atomic<bool> ended { false };
        ParentChecker checker ((juce::uint32) parent.pid, 600000, [&] { ended = true; });
        checker.startThread();
        juce::Thread::sleep (50);

        // Would be killed by force (and assert) if the ten-minute wait were not woken.
        EXPECT_TRUE (checker.stopThread (5000));
        EXPECT_FALSE (checker.isThreadRunning());
        EXPECT_FALSE (ended);
    }

    TEST (Platform, OwnProcessIdAndNarrowFileNames)
    {
        EXPECT_EQ (platform::getOwnProcessId(), (juce::uint32) ::getpid());

        // The UTF-8 bytes of the path come back unchanged in the narrow string.
        EXPECT_EQ (platform::toNarrowFileName (juce::File (juce::String::fromUTF8 ("/tmp/d\xc3\xa9j\xc3\xa0/x.wav"))),
                   "/tmp/d\xc3\xa9j\xc3\xa0/x.wav");
    }
}
