/*
 * Checks that ExclusiveFileLock lets only one holder at a time lock a path. A second lock fails
 * while the first exists, and the lock ends with its object or with the process that holds it. No
 * lock is granted where the file cannot be created or where a symbolic link stands. Each test
 * works in a fresh temporary folder that the fixture deletes afterwards.
 */
#include "platform/ExclusiveFileLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    struct ExclusiveFileLockTest : public ::testing::Test
    {
        ~ExclusiveFileLockTest() override     { folder.deleteRecursively(); }

        // The unique temporary name is used as a folder path, and SetUp creates that folder.
        juce::File folder { juce::File::createTempFile ("locks") };
        juce::File file { folder.getChildFile ("note") };

        void SetUp() override                 { ASSERT_TRUE (folder.createDirectory()); }
    };
}

TEST_F (ExclusiveFileLockTest, ASecondLockWaitsForTheFirstToGo)
{
    {
        const platform::ExclusiveFileLock first (file);
        EXPECT_TRUE (first.isLocked());
        EXPECT_TRUE (file.existsAsFile());

        // A second lock on the same path is refused even within the same process.
        const platform::ExclusiveFileLock second (file);
        EXPECT_FALSE (second.isLocked());
    }

    // Both earlier locks are destroyed by now, so a fresh one succeeds.
    const platform::ExclusiveFileLock again (file);
    EXPECT_TRUE (again.isLocked());
}

TEST_F (ExclusiveFileLockTest, AProcessKilledWhileHoldingALockReleasesIt)
{
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        const platform::ExclusiveFileLock held (file);
        // The child tells the parent through the pipe whether it holds the lock, then sleeps in
        // pause until it is killed.
        const char byte = held.isLocked() ? 1 : 0;
        [[maybe_unused]] auto written = ::write (ready[1], &byte, 1);
        ::pause();
        ::_exit (0);
    }

    char byte = 0;
    // Blocks until the child has reported, so the parent's own attempt below cannot come first.
    ASSERT_EQ (::read (ready[0], &byte, 1), 1);
    ASSERT_EQ (byte, 1);
    EXPECT_FALSE (platform::ExclusiveFileLock (file).isLocked());

    ::kill (child, SIGKILL);
    ::waitpid (child, nullptr, 0);
    ::close (ready[0]);
    ::close (ready[1]);

    // The child died from SIGKILL and was reaped without running any unlock code, so the lock was
    // released because the process ended.
    EXPECT_TRUE (platform::ExclusiveFileLock (file).isLocked());
}

TEST_F (ExclusiveFileLockTest, NoLockWhereNoFileCanBeMadeOrWhereASymbolicLinkStands)
{
    EXPECT_FALSE (platform::ExclusiveFileLock (folder.getChildFile ("missing/note")).isLocked());

    const auto target = folder.getChildFile ("target");
    ASSERT_TRUE (target.replaceWithText ("x"));
    // Turns file into a symbolic link to target. The lock refuses it even though the link leads to
    // an existing file.
    ASSERT_TRUE (target.createSymbolicLink (file, true));
    EXPECT_FALSE (platform::ExclusiveFileLock (file).isLocked());
}
