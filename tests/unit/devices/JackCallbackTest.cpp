#include "DeviceTestSupport.h"

#include "daw/engine/Engine.h"

#include <cstdlib>
#include <thread>

// The device callback on a real real-time thread: a private "jackd -d dummy" server paces it.
namespace
{
    struct DummyJackServer
    {
        DummyJackServer()
        {
            name = "tembrel_devices_" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
            setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
            started = process.start (juce::StringArray { "jackd", "-n", name, "-r", "-d", "dummy",
                                                         "-r", "48000", "-p", "512" },
                                     0);
        }

        ~DummyJackServer()
        {
            if (started)
                process.kill();
        }

        juce::String name;
        juce::ChildProcess process;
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
