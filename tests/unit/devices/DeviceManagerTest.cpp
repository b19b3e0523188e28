/*
 * Tests the engine's DeviceManager against the "Test" device type. It checks that rate and block
 * size are reported only while a device is open, and that callback clients are prepared, mixed
 * into the output and released. It checks that the device callback neither allocates nor locks
 * while it runs the client list, that the input meter and test sound work, that enabled wave
 * inputs survive a save and reload, and which system device types are offered.
 */
#include "AudioThreadChecks.h"
#include "DeviceTestSupport.h"

#include "daw/engine/Engine.h"

using devicetests::ConstantClient;
using devicetests::openTestDevice;

namespace
{
    // Each test gets a fresh engine and a DeviceManager built on its property storage.
    struct DeviceManagerTest : public ::testing::Test
    {
        daw::Engine engine { "DeviceTests" };
        daw::DeviceManager devices { engine.getPropertyStorage() };
    };
}

TEST_F (DeviceManagerTest, ReportsRateAndBlockSizeOnlyWhileADeviceIsOpen)
{
    // With no device open both values are zero, and they go back to zero after the device closes.
    EXPECT_EQ (devices.getSampleRate(), 0.0);
    EXPECT_EQ (devices.getBlockSize(), 0);

    ASSERT_NE (openTestDevice (devices.deviceManager, 2, 2, 44100.0, 128), nullptr);
    EXPECT_EQ (devices.getSampleRate(), 44100.0);
    EXPECT_EQ (devices.getBlockSize(), 128);

    devices.deviceManager.closeAudioDevice();
    EXPECT_EQ (devices.getSampleRate(), 0.0);
    EXPECT_EQ (devices.getBlockSize(), 0);
}

TEST_F (DeviceManagerTest, ClientsArePreparedRenderedAndReleased)
{
    ConstantClient early (0.25f), late (0.5f);
    devices.addAudioCallbackClient (&early);

    auto* device = openTestDevice (devices.deviceManager, 2, 2, 48000.0, 256);
    ASSERT_NE (device, nullptr);
    EXPECT_GE (early.numPrepared, 1);   // JUCE may open the type's default device on the way
    EXPECT_EQ (early.preparedRate, 48000.0);
    EXPECT_EQ (early.preparedBlockSize, 256);

    devices.addAudioCallbackClient (&late);
    EXPECT_EQ (late.numPrepared, 1);
    EXPECT_EQ (late.preparedBlockSize, 256);

    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();
    ASSERT_TRUE (device->processBlock (in, out));
    // Both clients add their constants to the same output, so every sample is 0.25 + 0.5 = 0.75.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.75f);
    EXPECT_FLOAT_EQ (out.getSample (1, 255), 0.75f);

    devices.removeAudioCallbackClient (&late);
    EXPECT_EQ (late.numReleased, 1);
    ASSERT_TRUE (device->processBlock (in, out));
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.25f);
    // The removed client saw only the first block, so its count stays at 1 and the output holds
    // the early client's 0.25 alone.
    EXPECT_EQ (late.numBlocks.load(), 1);

    devices.deviceManager.closeAudioDevice();
    // Closing the device releases the early client once for each time it was prepared.
    EXPECT_EQ (early.numReleased, early.numPrepared);
    devices.removeAudioCallbackClient (&early);
}

TEST_F (DeviceManagerTest, TheDeviceCallbackNeitherAllocatesNorLocksInsideTheClientList)
{
    // Registered first and last, "on" flags the callback thread before a and b run and "off"
    // clears the flag after them, so only the work between them is counted.
    devicetests::AudioThreadFlagClient on (true), off (false);
    ConstantClient a (0.1f), b (0.2f);

    for (auto* c : std::initializer_list<daw::AudioCallbackClient*> { &on, &a, &b, &off })
        devices.addAudioCallbackClient (c);

    auto* device = openTestDevice (devices.deviceManager, 2, 2);
    ASSERT_NE (device, nullptr);

    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();
    device->processBlock (in, out);   // JUCE sizes its own scratch buffer on the first block
    // Counting starts after the warm-up block, so allocations made while JUCE sizes its scratch
    // buffer are not included.
    audiothreadchecks::reset();

    for (int i = 0; i < 50; ++i)
        device->processBlock (in, out);

    // One warm-up block plus the 50 counted ones gives 51.
    EXPECT_EQ (a.numBlocks.load(), 51);
    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);

    for (auto* c : std::initializer_list<daw::AudioCallbackClient*> { &on, &a, &b, &off })
        devices.removeAudioCallbackClient (c);
}

TEST_F (DeviceManagerTest, InputLevelFollowsTheDeviceInput)
{
    auto meter = devices.getInputLevelGetter();
    auto* device = openTestDevice (devices.deviceManager, 2, 2);
    ASSERT_NE (device, nullptr);

    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();
    device->processBlock (in, out);
    // Silent input reads as zero.
    EXPECT_EQ (meter->getCurrentLevel(), 0.0);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (in.getWritePointer (ch), 0.5f, 256);

    device->processBlock (in, out);
    EXPECT_NEAR (meter->getCurrentLevel(), 0.5, 0.01);   // JUCE's meter peaks, then decays slowly

    in.clear();
    device->processBlock (in, out);
    // After a silent block the level has started to decay but stays above 0.4.
    EXPECT_LT (meter->getCurrentLevel(), 0.5);
    EXPECT_GT (meter->getCurrentLevel(), 0.4);
}

TEST_F (DeviceManagerTest, TestSoundReachesTheOutput)
{
    auto* device = openTestDevice (devices.deviceManager, 2, 2);
    ASSERT_NE (device, nullptr);

    devices.playTestSound();
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();
    device->processBlock (in, out);
    device->processBlock (in, out);
    // The test sound must reach channel 0 with some level above 0.01.
    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.01f);
}

TEST_F (DeviceManagerTest, SavedSettingsBringBackTheEnabledWaveInputs)
{
    juce::TemporaryFile file (".xml");
    devices.setSettingsFile (file.getFile());
    ASSERT_NE (openTestDevice (devices.deviceManager, 4, 2), nullptr);

    // Channels 0 and 1 start enabled, so after this 0 and 3 differ from the defaults while 1 stays
    // enabled and 2 stays disabled.
    devices.setWaveInputChannelEnabled (0, false);
    devices.setWaveInputChannelEnabled (3, true);
    devices.saveSettings();
    ASSERT_TRUE (file.getFile().existsAsFile());

    // A second manager reads the same settings file and must see the same four states.
    daw::DeviceManager other (engine.getPropertyStorage());
    other.setSettingsFile (file.getFile());
    auto audioState = other.loadSettings();

    EXPECT_NE (audioState, nullptr);
    EXPECT_FALSE (other.isWaveInputChannelEnabled (0));
    EXPECT_TRUE (other.isWaveInputChannelEnabled (1));
    EXPECT_FALSE (other.isWaveInputChannelEnabled (2));
    EXPECT_TRUE (other.isWaveInputChannelEnabled (3));

    daw::DeviceManager withoutFile (engine.getPropertyStorage());   // the engine's property storage holds them too
    withoutFile.loadSettings();
    EXPECT_FALSE (withoutFile.isWaveInputChannelEnabled (0));
    EXPECT_TRUE (withoutFile.isWaveInputChannelEnabled (3));
}

TEST_F (DeviceManagerTest, TheDeviceTypesOfThisSystemAreOffered)
{
    juce::StringArray names;

    for (auto* type : devices.deviceManager.getAvailableDeviceTypes())
        names.add (type->getTypeName());

    // Both ALSA and JACK must be listed among the available types.
    EXPECT_TRUE (names.contains ("ALSA"));
    EXPECT_TRUE (names.contains ("JACK"));
}
