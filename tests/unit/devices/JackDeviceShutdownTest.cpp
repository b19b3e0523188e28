#include "daw/devices/DeviceLossWatch.h"
#include "daw/devices/GuardedJackDeviceType.h"
#include "support/TestAudioDeviceType.h"
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

namespace
{
    /** A test device that goes the way JUCE's JACK device goes when its server shuts down: the
        shutdown notice (on one of libjack's threads) first takes the callback away, telling it
        that the device stopped, and only afterwards marks the device closed. libjack may call that
        notice again later, so such a device must never be deleted; its deletion is recorded. */
    struct ServerBoundDevice : public daw::TestAudioIODevice
    {
        explicit ServerBoundDevice (std::shared_ptr<std::atomic<bool>> deletedFlag)
            : TestAudioIODevice ("system", 2, 2), deleted (std::move (deletedFlag)) {}

        ~ServerBoundDevice() override       { deleted->store (true); }

        void shutdownNoticeTakesTheCallback()   { TestAudioIODevice::stop(); }
        void shutdownNoticeCloses()             { TestAudioIODevice::close(); }

        /** JUCE's device restarts its callback when its ports change; done while the notice closes
            it, the device ends closed with a callback, and no stop is ever reported. */
        void shutdownNoticeClosesUnderARestartedCallback()  { closedUnderCallback = true; }

        /** The server disconnected the device's ports before it shut the device down. */
        void portsDisconnected()                { noPorts = true; }

        bool isOpen() override                  { return ! closedUnderCallback && TestAudioIODevice::isOpen(); }
        juce::BigInteger getActiveOutputChannels() const override { return noPorts ? juce::BigInteger() : TestAudioIODevice::getActiveOutputChannels(); }
        juce::BigInteger getActiveInputChannels() const override  { return noPorts ? juce::BigInteger() : TestAudioIODevice::getActiveInputChannels(); }

        bool closedUnderCallback = false, noPorts = false;

        std::shared_ptr<std::atomic<bool>> deleted;
    };

    /** The test type, its devices wrapped as the guarded JACK type wraps JUCE's. */
    struct ServerBoundType : public daw::TestAudioIODeviceType
    {
        ServerBoundType() : TestAudioIODeviceType ({ { "system", 2, 2 } }) {}

        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
        {
            deleted = std::make_shared<std::atomic<bool>> (false);
            auto device = std::make_unique<ServerBoundDevice> (deleted);
            last = device.get();
            return new daw::GuardedJackDevice (std::move (device));
        }

        /** What JUCE's JACK type does when a device's ports change. */
        void tellListenersThePortsChanged()     { callDeviceChangeListeners(); }

        ServerBoundDevice* last = nullptr;
        std::shared_ptr<std::atomic<bool>> deleted;
    };

    struct ServerBoundManager : public daw::GuardedAudioDeviceManager
    {
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
        {
            types.add (type = new ServerBoundType());
        }

        ServerBoundType* type = nullptr;
    };

    enum class Shutdown { none, callbackTaken, closed };

    struct Case
    {
        const char* name;
        Shutdown shutdown;
        bool expectLost, expectDeleted;
    };

    void PrintTo (const Case& c, std::ostream* os)     { *os << c.name; }

    class JackDeviceShutdown : public ::testing::TestWithParam<Case>
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (manager.initialise (2, 2, nullptr, false).isEmpty());
            ASSERT_NE (manager.type->last, nullptr);
            ASSERT_TRUE (manager.getCurrentAudioDevice()->isPlaying());
        }

        ServerBoundManager manager;
    };
}

namespace
{
    /** The watch over a manager whose "system" device plays. */
    class JackDeviceShutdownWatch : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (manager.initialise (2, 2, nullptr, false).isEmpty());
            ASSERT_TRUE (manager.getCurrentAudioDevice()->isPlaying());
            deleted = manager.type->deleted;
            watch.onLost = [this] { ++lost; };
            watch.onRestored = [this] { ++restored; };
        }

        ServerBoundManager manager;
        daw::DeviceLossWatch watch { manager };
        std::shared_ptr<std::atomic<bool>> deleted;
        int lost = 0, restored = 0;
    };
}

// The device loss watch closes a device it finds stopped by itself. Seen while the shutdown notice
// is still under way (the callback gone, the device not yet marked closed), the device must be
// kept like one the notice has finished with, or libjack calls into a deleted device.
TEST_P (JackDeviceShutdown, ALostDeviceIsKeptAndOnlyAHealthyOneIsDeleted)
{
    const auto& c = GetParam();
    daw::DeviceLossWatch watch (manager);
    int lost = 0;
    watch.onLost = [&] { ++lost; };

    auto* device = manager.type->last;
    auto deleted = manager.type->deleted;

    if (c.shutdown != Shutdown::none)
        device->shutdownNoticeTakesTheCallback();

    if (c.shutdown == Shutdown::closed)
        device->shutdownNoticeCloses();

    watch.checkNow();
    EXPECT_EQ (lost, c.expectLost ? 1 : 0);

    // A device the watch left alone goes when the manager closes it.
    manager.closeAudioDevice();
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (deleted->load(), c.expectDeleted);
}

INSTANTIATE_TEST_SUITE_P (Cases, JackDeviceShutdown, ::testing::Values (
    Case { "Healthy",               Shutdown::none,          false, true },
    Case { "NoticeUnderWay",        Shutdown::callbackTaken, true,  false },
    Case { "NoticeDone",            Shutdown::closed,        true,  false }),
    [] (const auto& info) { return std::string (info.param.name); });

// The device manager reopening the same device (close, then open) after the server shut it down
// must not make it look like a device closed on purpose.
TEST (GuardedJackDevice, ADeviceItsServerStoppedStaysKeptWhenTheManagerClosesIt)
{
    auto deleted = std::make_shared<std::atomic<bool>> (false);
    auto* inner = new ServerBoundDevice (deleted);
    auto device = std::make_unique<daw::GuardedJackDevice> (std::unique_ptr<juce::AudioIODevice> (inner));

    struct NoCallback : public juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                               const juce::AudioIODeviceCallbackContext&) override {}
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    } callback;

    juce::BigInteger channels;
    channels.setRange (0, 2, true);
    ASSERT_TRUE (device->open (channels, channels, 48000.0, 512).isEmpty());
    device->start (&callback);

    inner->shutdownNoticeTakesTheCallback();
    device->close();
    device.reset();
    EXPECT_FALSE (deleted->load());
}

// A device opened, started, stopped and closed on purpose is deleted as usual.
TEST (GuardedJackDevice, ADeviceClosedOnPurposeIsDeleted)
{
    auto deleted = std::make_shared<std::atomic<bool>> (false);
    auto device = std::make_unique<daw::GuardedJackDevice> (std::make_unique<ServerBoundDevice> (deleted));

    juce::BigInteger channels;
    channels.setRange (0, 2, true);
    ASSERT_TRUE (device->open (channels, channels, 48000.0, 512).isEmpty());
    device->stop();
    device->close();
    device.reset();
    EXPECT_TRUE (deleted->load());
}

// No stop is reported and no change is broadcast: the watch's own timer finds the device closed.
TEST_F (JackDeviceShutdownWatch, ADeviceClosedUnderARestartedCallbackIsFoundByTheTimer)
{
    manager.type->last->shutdownNoticeClosesUnderARestartedCallback();
    devicetests::pumpMessages (daw::DeviceLossWatch::checkIntervalMs * 3);

    EXPECT_EQ (lost, 1);
    EXPECT_FALSE (deleted->load());
}

// The device's ports went first, so the manager's setup shows no channels by the time the device
// stops; the device still counts as lost and comes back with the default channels.
TEST_F (JackDeviceShutdownWatch, PortsDisconnectedBeforeTheShutdownStillCountAsALoss)
{
    auto* device = manager.type->last;
    device->portsDisconnected();
    manager.type->tellListenersThePortsChanged();
    ASSERT_TRUE (manager.getAudioDeviceSetup().outputChannels.isZero());

    device->shutdownNoticeTakesTheCallback();
    device->shutdownNoticeCloses();
    devicetests::pumpMessages (daw::DeviceLossWatch::checkIntervalMs * 2 + daw::DeviceLossWatch::firstRetryMs * 3);

    EXPECT_EQ (lost, 1);
    EXPECT_EQ (restored, 1);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (manager.getCurrentAudioDevice()->isPlaying());
    EXPECT_EQ (manager.getAudioDeviceSetup().outputChannels.countNumberOfSetBits(), 2);
    EXPECT_FALSE (deleted->load());
}
