#include "daw/devices/BoundedJackCall.h"
#include "daw/devices/GuardedJackDeviceType.h"
#include "daw/devices/JackServerProbe.h"
#include "support/TestAudioDeviceType.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    using daw::BoundedJackCall;

    constexpr int testLimitMs = 300;

    /** Waits for a call abandoned by a test to come back, so that no test leaves JACK refused. */
    bool waitUntilNotStuck()
    {
        for (int i = 0; i < 500 && BoundedJackCall::isStuck(); ++i)
            juce::Thread::sleep (10);

        return ! BoundedJackCall::isStuck();
    }

    struct BoundedJackCallTest : public ::testing::Test
    {
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();

        void SetUp() override
        {
            BoundedJackCall::setLimitMs (testLimitMs);
            folder.createDirectory();

            // A stand-in probe program that always reaches its server.
            auto probe = folder.getChildFile ("reached");
            probe.replaceWithText ("#!/bin/sh\nexit 17\n", false, false, "\n");
            probe.setExecutePermission (true);
            daw::JackServerProbe::setProbeProgram (probe);
        }

        void TearDown() override
        {
            EXPECT_TRUE (waitUntilNotStuck());
            BoundedJackCall::setLimitMs (0);
            daw::JackServerProbe::setProbeProgram ({});
            folder.deleteRecursively();
        }
    };

    /** The test device type whose device creation blocks until released, like a JACK client open
        or close waiting on a lock libjack never frees; it counts the devices that still exist. */
    struct BlockingDeviceType : public daw::TestAudioIODeviceType
    {
        struct CountedDevice : public daw::TestAudioIODevice
        {
            CountedDevice (std::atomic<int>& c) : TestAudioIODevice ("Test Device", 2, 2), count (c)   { ++count; }
            ~CountedDevice() override   { --count; }
            std::atomic<int>& count;
        };

        BlockingDeviceType (juce::WaitableEvent& r, std::atomic<int>& c) : release (r), alive (c) {}

        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
        {
            release.wait();
            return new CountedDevice (alive);
        }

        juce::WaitableEvent& release;
        std::atomic<int>& alive;
    };
}

TEST_F (BoundedJackCallTest, ACallThatReturnsInTimeHasRunOnce)
{
    int runs = 0;
    EXPECT_TRUE (BoundedJackCall::run ("test call", [&runs] { ++runs; }));
    EXPECT_EQ (runs, 1);
    EXPECT_FALSE (BoundedJackCall::isStuck());
}

// A stuck call is given up at its limit; until it returns, later calls are refused without
// running; once it returns, calls run again.
TEST_F (BoundedJackCallTest, AStuckCallIsGivenUpAndBlocksLaterCallsUntilItReturns)
{
    auto release = std::make_shared<juce::WaitableEvent> (true);
    const auto before = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (BoundedJackCall::run ("stuck call", [release] { release->wait(); }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - before, (juce::uint32) testLimitMs - 5);
    EXPECT_TRUE (BoundedJackCall::isStuck());

    std::atomic<int> runs { 0 };
    EXPECT_FALSE (BoundedJackCall::run ("later call", [&runs] { ++runs; }));
    EXPECT_EQ (runs.load(), 0);

    release->signal();
    ASSERT_TRUE (waitUntilNotStuck());
    EXPECT_TRUE (BoundedJackCall::run ("later call", [&runs] { ++runs; }));
    EXPECT_EQ (runs.load(), 1);
}

// JACK device creation that never returns leaves the type without a device in bounded time;
// the device it makes too late is deleted on the call's thread, and creation works again after.
TEST_F (BoundedJackCallTest, AGuardedDeviceCreationThatHangsGivesNoDeviceAndTheLateOneIsDeleted)
{
    juce::WaitableEvent release (true);
    std::atomic<int> alive { 0 };
    daw::GuardedJackDeviceType type (std::make_unique<BlockingDeviceType> (release, alive));
    type.scanForDevices();

    EXPECT_EQ (type.createDevice ("Test Device", "Test Device"), nullptr);
    EXPECT_TRUE (BoundedJackCall::isStuck());
    EXPECT_EQ (type.createDevice ("Test Device", "Test Device"), nullptr);   // refused at once

    release.signal();
    ASSERT_TRUE (waitUntilNotStuck());
    EXPECT_EQ (alive.load(), 0);

    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Test Device", "Test Device"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (alive.load(), 1);
    EXPECT_TRUE (device->open (3, 3, 48000.0, 512).isEmpty());
    device->close();
    device.reset();
    EXPECT_EQ (alive.load(), 0);
}
