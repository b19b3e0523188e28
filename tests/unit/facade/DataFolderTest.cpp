/*
 * Checks prepareDataFolder on a "Tembrel" folder inside a fresh temporary directory. A missing
 * folder is created and a writable one is left as it is. A path that is a file, a dangling or
 * looping symbolic link, a child of a file or a read-only folder makes it fail, with the reason
 * both in the result and in one log line.
 */
#include "support/LogCapture.h"
#include "engine/DataFolder.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace
{
    struct DataFolderTest : public ::testing::Test
    {
        juce::TemporaryFile scratch;
        juce::File parent;
        juce::File folder;
        LogCapture log;

        // TemporaryFile supplies only a unique path. The constructor makes that path a directory
        // to serve as the parent.
        DataFolderTest()
        {
            parent = scratch.getFile();
            parent.createDirectory();
            folder = parent.getChildFile ("Tembrel");
        }

        // Restores write permission throughout the tree first, because a test may have made the
        // folder read-only and deletion would fail otherwise.
        ~DataFolderTest() override
        {
            parent.setReadOnly (false, true);
            parent.deleteRecursively (false);
        }

        // Expects exactly one prepareDataFolder log line, prints all of them if the count is
        // wrong, and returns the first.
        juce::String onlyLogLine()
        {
            auto lines = log.startingWith ("prepareDataFolder ");
            EXPECT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
            return lines[0];
        }
    };
}

TEST_F (DataFolderTest, AMissingFolderIsMadeAndAWritableOneIsLeftAsItIs)
{
    EXPECT_TRUE (prepareDataFolder (folder).wasOk());
    EXPECT_TRUE (folder.isDirectory());

    folder.getChildFile ("keep.wav").replaceWithText ("x");
    EXPECT_TRUE (prepareDataFolder (folder).wasOk());
    // Only the file that was written is left, with hidden entries ignored.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*.tmp"), 0);   // no probe left
    EXPECT_TRUE (log.startingWith ("prepareDataFolder ").isEmpty());
}

TEST_F (DataFolderTest, EveryFolderThatCannotBeMadeIsLoggedWithItsReason)
{
    // Each case has a name, a setup that spoils the path, and the reason text expected in both the
    // error and the log.
    struct Case { const char* name; std::function<void()> arrange; const char* reason; };

    const Case cases[] = {
        { "file", [&] { folder.replaceWithText ("not a folder"); }, "is a file, not a folder" },
        { "dangling link", [&] { parent.getChildFile ("gone").createSymbolicLink (folder, true); }, "is a dangling symbolic link" },
        { "loop", [&] { folder.createSymbolicLink (folder, true); }, "is a symbolic link that loops" },
        { "parent is a file", [&] { folder = parent.getChildFile ("plain").getChildFile ("Tembrel");
                                    // This case points the folder at a child of a regular file, so
                                    // the folder cannot be created.
                                    parent.getChildFile ("plain").replaceWithText ("x"); }, "could not be created" },
    };

    for (auto& c : cases)
    {
        // Resets the path, which the last case changes, and removes what an earlier case left
        // there: deleteRecursively removes a folder and unlink removes a symbolic link.
        folder = parent.getChildFile ("Tembrel");
        folder.deleteRecursively (false);
        ::unlink (folder.getFullPathName().toRawUTF8());
        c.arrange();

        // A fresh capture per case, so that only this call's lines are counted.
        LogCapture caseLog;
        auto result = prepareDataFolder (folder);
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.name << ": " << result.getErrorMessage();

        // The log line is the prefix, then the full path, then the reason.
        auto lines = caseLog.startingWith ("prepareDataFolder " + folder.getFullPathName() + " ");
        ASSERT_EQ (lines.size(), 1) << c.name;
        EXPECT_TRUE (lines[0].contains (c.reason)) << lines[0];
        ::unlink (folder.getFullPathName().toRawUTF8());
    }
}

TEST_F (DataFolderTest, AFolderThatCannotBeWrittenIsLogged)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Root writes into read-only folders, so for root the folder is made read-only by a mount.
    bool readOnly = false;

    if (::geteuid() == 0)
    {
        const auto path = folder.getFullPathName().toRawUTF8();

        // Root gets a private mount namespace, and the root mount is made private so the mounts
        // stay inside it. The folder is then bind-mounted on itself and remounted read-only.
        if (::unshare (CLONE_NEWNS) == 0
            && ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount (path, path, nullptr, MS_BIND, nullptr) == 0)
            readOnly = ::mount (nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    else
    {
        // Without root, mode 0555 removes write permission.
        readOnly = ::chmod (folder.getFullPathName().toRawUTF8(), 0555) == 0;
    }

    if (! readOnly)
        GTEST_SKIP() << "no way to make a read-only folder here";

    auto result = prepareDataFolder (folder);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (onlyLogLine().startsWith ("prepareDataFolder " + folder.getFullPathName() + " cannot be written ("));

    // Detaches the read-only mount, which the fixture's permission reset cannot undo, so the
    // folder can be deleted.
    if (::geteuid() == 0)
        ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}
