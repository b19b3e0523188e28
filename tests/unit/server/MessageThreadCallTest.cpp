/*
 * Tests MessageThreadCaller and callOnMessageThread, which run work on the JUCE message thread and
 * hand its result or exception back to the caller. The fixture creates the MessageManager on the
 * test thread, so that thread is the message thread, and it pumps that thread's loop while other
 * threads wait. The tests cover direct runs, waits from other threads, passing exceptions back,
 * and shutdown releasing or refusing callers with MessageThreadUnavailable.
 */
#include "engine/MessageThreadCall.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    /** Makes the test's thread the message thread for the lifetime of the fixture. */
    class MessageThreadCallTest : public testing::Test
    {
    protected:
        void SetUp() override    { juce::MessageManager::getInstance(); }
        // Deleting the manager gives each test a fresh message thread.
        void TearDown() override { juce::MessageManager::deleteInstance(); }

        /** Runs the message loop until the condition holds or about five seconds have passed. */
        static bool dispatchUntil (const std::function<bool()>& condition)
        {
            // At most 500 rounds of up to 10 ms each.
            for (int i = 0; i < 500 && ! condition(); ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            return condition();
        }

        MessageThreadCaller caller;
    };

    // On the message thread the work runs before call returns, and it still does after
    // beginShutdown.
    TEST_F (MessageThreadCallTest, RunsAtOnceOnTheMessageThread)
    {
        bool ran = false;
        caller.call ([&] { ran = true; });
        EXPECT_TRUE (ran);

        caller.beginShutdown();
        ran = false;
        caller.call ([&] { ran = true; });
        EXPECT_TRUE (ran);
    }

    TEST_F (MessageThreadCallTest, OtherThreadsWaitForTheMessageThread)
    {
        std::atomic<bool> finished { false };
        std::atomic<bool> ranOnMessageThread { false };
        int result = 0;

        // This thread blocks in call until dispatchUntil pumps the loop that runs the work.
        std::thread caller2 ([&]
        {
            caller.call ([&]
            {
                ranOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                result = 42;
            });
            finished = true;
        });

        EXPECT_TRUE (dispatchUntil ([&] { return finished.load(); }));
        caller2.join();
        EXPECT_TRUE (ranOnMessageThread);
        EXPECT_EQ (result, 42);
    }

    TEST_F (MessageThreadCallTest, ExceptionsReachTheCaller)
    {
        std::atomic<bool> finished { false };
        std::string caught;

        std::thread other ([&]
        {
            // The exception thrown in the work comes out of call on the calling thread, with its
            // message intact.
            try { caller.call ([] { throw std::runtime_error ("inside"); }); }
            catch (const std::exception& e) { caught = e.what(); }
            finished = true;
        });

        EXPECT_TRUE (dispatchUntil ([&] { return finished.load(); }));
        other.join();
        EXPECT_EQ (caught, "inside");
    }

    TEST_F (MessageThreadCallTest, ShutdownReleasesWaitersWhoseWorkHasNotRun)
    {
        std::atomic<bool> waiting { false };
        std::atomic<bool> released { false };
        bool ran = false;

        // The message loop is never run here, as after the application's loop has ended.
        std::thread other ([&]
        {
            waiting = true;

            try { caller.call ([&] { ran = true; }); }
            catch (const MessageThreadUnavailable&) { released = true; }
        });

        while (! waiting)
            std::this_thread::yield();

        // Gives the call time to post its work and block. The released check then shows it waits
        // rather than failing.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        EXPECT_FALSE (released);

        // Shutting down wakes the blocked caller with MessageThreadUnavailable.
        caller.beginShutdown();
        other.join();
        EXPECT_TRUE (released);

        // The abandoned work must not run when its message is delivered later.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (ran);
    }

    TEST_F (MessageThreadCallTest, NewCallsAreRefusedAfterShutdown)
    {
        caller.beginShutdown();
        bool refused = false;

        std::thread other ([&]
        {
            // After shutdown, a call from another thread is refused at once, with no loop needed.
            try { caller.call ([] {}); }
            catch (const MessageThreadUnavailable&) { refused = true; }
        });

        other.join();
        EXPECT_TRUE (refused);
        EXPECT_TRUE (caller.isShuttingDown());
    }

    TEST_F (MessageThreadCallTest, CallOnMessageThreadReturnsTheWorksValue)
    {
        // The work's return value comes back with its own type.
        EXPECT_EQ (callOnMessageThread ([] { return std::string ("text"); }), "text");
        EXPECT_EQ (callOnMessageThread ([] { return 2.5; }), 2.5);
    }
}
