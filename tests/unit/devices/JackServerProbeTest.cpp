#include "daw/devices/JackServerProbe.h"

#include <gtest/gtest.h>

namespace
{
    /** A stand-in probe program: a shell script with the given body. */
    juce::File writeProbe (const juce::File& folder, const juce::String& name, const juce::String& body)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
        file.setExecutePermission (true);
        return file;
    }

    struct JackServerProbeTest : public ::testing::Test
    {
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();

        void SetUp() override      { folder.createDirectory(); }
        void TearDown() override   { daw::JackServerProbe::setProbeProgram ({}); folder.deleteRecursively(); }
    };

    using Outcome = daw::JackServerProbe::Outcome;
}

// One test, since a reached server is trusted for half a second: the order matters.
TEST_F (JackServerProbeTest, AnswersFromTheChildProcessAndSurvivesItsCrash)
{
    daw::JackServerProbe::setProbeProgram (folder.getChildFile ("missing"));
    EXPECT_EQ (daw::JackServerProbe::probe(), Outcome::probeMissing);

    daw::JackServerProbe::setProbeProgram (writeProbe (folder, "none", "exit 1"));
    EXPECT_EQ (daw::JackServerProbe::probe(), Outcome::noServer);

    // A probe that dies by a signal is tried again a few times, then reported; this process lives on.
    daw::JackServerProbe::setProbeProgram (writeProbe (folder, "crash", "kill -SEGV $$"));
    EXPECT_EQ (daw::JackServerProbe::probe(), Outcome::probeFailed);

    // Only the connected probe's own exit code counts as a connection.
    daw::JackServerProbe::setProbeProgram (writeProbe (folder, "zero", "exit 0"));
    EXPECT_EQ (daw::JackServerProbe::probe(), Outcome::probeFailed);

    daw::JackServerProbe::setProbeProgram (writeProbe (folder, "running", "exit 17"));
    EXPECT_EQ (daw::JackServerProbe::probe(), Outcome::serverRunning);
}

// The probe lists the server's devices itself; a server reached moments ago is not asked again,
// and its last listing is handed out meanwhile.
TEST_F (JackServerProbeTest, ListsTheDevicesTheChildProcessFound)
{
    juce::Thread::sleep (600);   // past the trust in a server reached by an earlier test

    daw::JackServerProbe::setProbeProgram (writeProbe (folder, "listing",
        "printf 'in system\\nout system\\nin synth one\\nout recorder\\nignored line\\n'; exit 17"));
    daw::JackServerProbe::Listing listing;
    ASSERT_EQ (daw::JackServerProbe::probe (listing), Outcome::serverRunning);
    EXPECT_EQ (listing.inputNames, juce::StringArray ({ "system", "synth one" }));
    EXPECT_EQ (listing.outputNames, juce::StringArray ({ "system", "recorder" }));

    daw::JackServerProbe::setProbeProgram (writeProbe (folder, "other", "printf 'in other\\n'; exit 17"));
    daw::JackServerProbe::Listing trusted;
    ASSERT_EQ (daw::JackServerProbe::probe (trusted), Outcome::serverRunning);
    EXPECT_EQ (trusted.inputNames, listing.inputNames);
    EXPECT_EQ (trusted.outputNames, listing.outputNames);
}
