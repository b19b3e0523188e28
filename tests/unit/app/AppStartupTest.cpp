/*
 * Checks two start-up helpers against fixed inputs: parsing a log file and a parent process id
 * from the command line, and removing old WAV recordings from a folder. The option cases are
 * table-driven, and each command line is compared on both fields. The recording tests create real
 * files in a temporary folder, backdate them, call the removal once with a fixed now, then check
 * which files survive.
 */
#include "app/CommandLineOptions.h"
#include "app/OldRecordings.h"

#include <gtest/gtest.h>

namespace
{
    // One row of the parse table. An empty logFileValue or a parentProcessId of 0 means the option
    // is expected to be absent or rejected.
    struct OptionsCase
    {
        const char* commandLine;
        const char* logFileValue;
        int parentProcessId;
    };

    class CommandLineOptionsTest : public testing::TestWithParam<OptionsCase> {};

    TEST_P (CommandLineOptionsTest, LogFileAndParent)
    {
        auto& c = GetParam();
        auto options = CommandLineOptions::parse (c.commandLine);
        EXPECT_EQ (options.logFileValue, juce::String (c.logFileValue)) << c.commandLine;
        EXPECT_EQ (options.parentProcessId, c.parentProcessId) << c.commandLine;
    }

    // The rows pin down the parser's edge cases. The long form needs '=', and a value after a
    // space is ignored. A flag where a value should be leaves -l empty. -f takes only leading
    // digits (12ab gives 12) and yields 0 for a missing or negative number. Quotes keep a path
    // with a space whole.
    INSTANTIATE_TEST_SUITE_P (CommandLines, CommandLineOptionsTest, testing::Values (
        OptionsCase { "", "", 0 },
        OptionsCase { "--log-file=/tmp/a.log", "/tmp/a.log", 0 },
        OptionsCase { "-l /tmp/a.log", "/tmp/a.log", 0 },
        OptionsCase { "-l -f 12", "", 12 },
        OptionsCase { "--log-file /tmp/a.log", "", 0 },
        OptionsCase { "-f 1234 -l x.log", "x.log", 1234 },
        OptionsCase { "-f 0", "", 0 },
        OptionsCase { "-f", "", 0 },
        OptionsCase { "-f -5", "", 0 },
        OptionsCase { "-f 12ab", "", 12 },
        OptionsCase { "-l \"/tmp/with space.log\"", "/tmp/with space.log", 0 }));

    // logFile is resolved against the working directory, so a relative value such as sub dir/x.log
    // becomes that child, while logFileValue keeps the text as written.
    TEST (CommandLineOptions, RelativeLogFileIsTakenFromTheCurrentDirectory)
    {
        auto options = CommandLineOptions::parse ("-l \"sub dir/x.log\"");
        EXPECT_EQ (options.logFile, juce::File::getCurrentWorkingDirectory().getChildFile ("sub dir/x.log"));
    }

    TEST (OldRecordings, OnlyWavFilesOlderThanSevenDaysGo)
    {
        juce::TemporaryFile tempFolder;
        auto folder = tempFolder.getFile();
        ASSERT_TRUE (folder.createDirectory());

        // Modification times are stored in whole seconds here.
        const juce::int64 now = juce::Time::currentTimeMillis() / 1000 * 1000;
        const juce::int64 day = 24 * 3600 * 1000;

        struct Case { const char* path; juce::int64 ageMs; bool kept; };

        // The age limit is inclusive: a file exactly recordingMaxAgeSeconds old stays, and one
        // second more removes it. Only files whose last extension is .wav and that sit directly in
        // the folder go. Other extensions, a .wav inside a subfolder, and a modification time in
        // the future all stay.
        const Case cases[] = {
            { "exactly.wav", recordingMaxAgeSeconds * 1000, true },
            { "aSecondOlder.wav", (recordingMaxAgeSeconds + 1) * 1000, false },
            { "old.wav", 30 * day, false },
            { "recent.wav", day, true },
            { "future.wav", -day, true },
            { "old.txt", 30 * day, true },
            { "old.WAV.bak", 30 * day, true },
            { "sub/old.wav", 30 * day, true },
        };

        for (auto& c : cases)
        {
            auto file = folder.getChildFile (c.path);
            ASSERT_TRUE (file.create());
            ASSERT_TRUE (file.setLastModificationTime (juce::Time (now - c.ageMs)));
        }

        // The files were stamped from this same now, so each age is measured exactly and the
        // one-second boundary cases hold.
        removeOldRecordings (folder, now);

        for (auto& c : cases)
            EXPECT_EQ (folder.getChildFile (c.path).existsAsFile(), c.kept) << c.path;

        folder.deleteRecursively();
    }

    TEST (OldRecordings, MissingFolderIsNoError)
    {
        juce::TemporaryFile tempFolder;
        auto parent = tempFolder.getFile();
        ASSERT_TRUE (parent.createDirectory());

        const juce::int64 now = juce::Time::currentTimeMillis() / 1000 * 1000;
        const juce::Time monthAgo (now - (juce::int64) 30 * 24 * 3600 * 1000);

        // Old recordings beside the missing folder, and an old recording where the folder should be.
        auto missing = parent.getChildFile ("Tembrel");
        auto beside = parent.getChildFile ("old.wav");
        auto inItsPlace = parent.getChildFile ("Tembrel.wav");

        for (auto& file : { beside, inItsPlace })
        {
            ASSERT_TRUE (file.create());
            ASSERT_TRUE (file.setLastModificationTime (monthAgo));
        }

        // Both calls must leave everything as it was. A missing folder is not created. A path that
        // names a file is not treated as a folder, so the old .wav beside it and the file itself
        // both survive.
        removeOldRecordings (missing, now);
        removeOldRecordings (inItsPlace, now);

        EXPECT_FALSE (missing.exists());
        EXPECT_TRUE (beside.existsAsFile());
        EXPECT_TRUE (inItsPlace.existsAsFile());

        parent.deleteRecursively();
    }
}
