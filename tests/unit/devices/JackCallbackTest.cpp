#include "DeviceTestSupport.h"

#include "daw/engine/Engine.h"

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// The device callback on a real real-time thread: a private "jackd -d dummy" server paces it.
namespace
{
    /** A private JACK server on the dummy driver. It is stopped with SIGTERM so that it leaves the
        JACK server registry (which has only a few slots) as it found it; its fixed name lets a
        server that died before unregistering be reclaimed by the next run. */
    struct DummyJackServer
    {
        DummyJackServer()
        {
            setenv ("JACK_DEFAULT_SERVER", name, 1);
            const char* args[] = { "jackd", "-n", name, "-r", "-d", "dummy", "-r", "48000", "-p", "512", nullptr };
            started = posix_spawnp (&pid, "jackd", nullptr, nullptr, const_cast<char* const*> (args), environ) == 0;
        }

        ~DummyJackServer()
        {
            if (! started || pid <= 0)
                return;

            kill (pid, SIGTERM);
            int status = 0;
            waitpid (pid, &status, 0);
        }

        const char* name = "tembrel_devices_test";
        pid_t pid = 0;
        bool started = false;
    };

    template <typename Condition>
    bool waitFor (Condition&& condition, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        return true;
    }
}

TEST (JackDevice, TheDeviceCallbackServesItsClientsOnARealAudioThread)
{
    DummyJackServer server;
    ASSERT_TRUE (server.started) << "jackd could not be started";

    daw::Engine engine ("DeviceJackTests");
    auto& manager = engine.getDeviceManager().deviceManager;
    juce::AudioIODeviceType* jack = nullptr;

    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            jack = type;

    ASSERT_NE (jack, nullptr);
    ASSERT_TRUE (waitFor ([&] { jack->scanForDevices(); return ! jack->getDeviceNames (false).isEmpty(); }, 10000))
        << "the dummy server did not come up";

    manager.setCurrentAudioDeviceType ("JACK", true);
    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = jack->getDeviceNames (false)[0];
    setup.inputDeviceName = jack->getDeviceNames (true)[0];
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());

    devicetests::ConstantClient client (0.1f);
    engine.getDeviceManager().addAudioCallbackClient (&client);

    EXPECT_EQ (engine.getDeviceManager().getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getDeviceManager().getBlockSize(), 512);
    EXPECT_EQ (engine.getDeviceManager().getNumWaveInDevices(), 2);
    EXPECT_EQ (engine.getDeviceManager().getWaveInDevice (0)->getName(), "Input 1");

    ASSERT_TRUE (waitFor ([&] { return client.numBlocks.load() >= 20; }, 5000));
    EXPECT_EQ (client.preparedRate, 48000.0);
    EXPECT_EQ (client.preparedBlockSize, 512);

    engine.getDeviceManager().removeAudioCallbackClient (&client);
    const int blocksAtRemoval = client.numBlocks.load();
    juce::Thread::sleep (100);
    EXPECT_EQ (client.numBlocks.load(), blocksAtRemoval);

    manager.closeAudioDevice();
}
