/*
 * Runs /bin/sh scripts through HelperProgram::run and checks how each ending is reported. The
 * cases are a normal exit with its code, death by a signal, a timeout, a program that cannot
 * start, and output cut at a byte cap while the child keeps running.
 */
#include "platform/HelperProgram.h"

#include <gtest/gtest.h>

namespace
{
    const juce::File shell ("/bin/sh");

    HelperProgram::Outcome runScript (const juce::String& script, int timeoutMs = 5000)
    {
        // Uses a five-second limit unless a test passes its own.
        return HelperProgram::run (shell, { "-c", script }, timeoutMs);
    }
}

TEST (HelperProgram, EndingsAreToldApart)
{
    struct Case
    {
        const char* script;
        bool exited, timedOut;
        int exitCode;
        std::string output;
    };

    // Death by a signal gives exited false and exit code -1, and any output written before the
    // signal is kept.
    const Case cases[] = {
        { "printf 'in a\\nout b\\n'; exit 17",  true,  false, 17, "in a\nout b\n" },
        { "exit 3",                             true,  false, 3,  "" },
        { "printf partial; kill -SEGV $$",      false, false, -1, "partial" },
        { "kill -KILL $$",                      false, false, -1, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        const auto outcome = runScript (c.script);
        EXPECT_TRUE (outcome.started);
        EXPECT_EQ (outcome.exited, c.exited);
        EXPECT_EQ (outcome.timedOut, c.timedOut);
        EXPECT_EQ (outcome.exitCode, c.exitCode);
        EXPECT_EQ (outcome.output, c.output);
    }
}

TEST (HelperProgram, AChildThatHangsIsKilledAtItsTimeLimit)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // exec replaces the shell with sleep, so the process killed at 300 ms is the same one that
    // holds the output pipe.
    const auto outcome = runScript ("printf waiting; exec sleep 60", 300);
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_TRUE (outcome.timedOut);
    EXPECT_FALSE (outcome.exited);
    EXPECT_EQ (outcome.output, "waiting");
    // The run lasts at least the 300 ms limit and ends far sooner than the 60 seconds sleep asked
    // for.
    EXPECT_GE (took, 300.0);
    EXPECT_LT (took, 5000.0);
}

TEST (HelperProgram, AMissingProgramDoesNotStart)
{
    const auto outcome = HelperProgram::run (juce::File ("/nonexistent/helper"), {}, 1000);
    EXPECT_FALSE (outcome.started);
    EXPECT_FALSE (outcome.exited);
}

TEST (HelperProgram, OutputIsCappedAndTheChildNeverBlocksOnIt)
{
    // A megabyte of output through a pipe of 64 kB: read while the child runs, kept up to the cap.
    const auto outcome = HelperProgram::run (shell, { "-c", "head -c 1048576 /dev/zero; exit 17" }, 10000, 1000);
    // Exit code 17 arrives only after head has written the whole megabyte, so the child never
    // stalled. Only 1000 bytes, the cap passed as the last argument, are kept.
    EXPECT_TRUE (outcome.exited);
    EXPECT_EQ (outcome.exitCode, 17);
    EXPECT_EQ (outcome.output.size(), 1000u);
}
