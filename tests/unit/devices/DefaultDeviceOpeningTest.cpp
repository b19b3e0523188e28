#include "daw/devices/GuardedJackDeviceType.h"
#include "support/TestAudioDeviceType.h"

#include <gtest/gtest.h>

namespace
{
    /** The test device type, counting the devices it is asked to create. */
    struct CountingDeviceType : public daw::TestAudioIODeviceType
    {
        using TestAudioIODeviceType::TestAudioIODeviceType;

        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
        {
            ++created;
            return TestAudioIODeviceType::createDevice (outputName, inputName);
        }

        int created = 0;
    };

    /** A guarded device manager whose only type is the counting test type. */
    struct ManagerOfCountingType : public daw::GuardedAudioDeviceManager
    {
        explicit ManagerOfCountingType (juce::Array<daw::TestAudioIODeviceType::DeviceSpec> specs) : specs (specs) {}

        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
        {
            types.add (type = new CountingDeviceType (specs));
        }

        juce::Array<daw::TestAudioIODeviceType::DeviceSpec> specs;
        CountingDeviceType* type = nullptr;
    };
}

// Opening the defaults by name creates the one device that is opened, where JUCE's own way first
// creates throw-away devices to compare sample rates; both end with the same device and channels.
TEST (DefaultDeviceOpening, OpensWhatJucesDefaultsOpenWithOneDevice)
{
    juce::Array<daw::TestAudioIODeviceType::DeviceSpec> devices;
    devices.add ({ "First", 6, 4 });
    devices.add ({ "Second", 2, 2 });

    ManagerOfCountingType byName (devices), jucesWay (devices);
    EXPECT_TRUE (byName.openDefaultDevices (4, 2).isEmpty());
    EXPECT_TRUE (jucesWay.initialiseWithDefaultDevices (4, 2).isEmpty());

    EXPECT_EQ (byName.type->created, 1);
    EXPECT_GT (jucesWay.type->created, 1);

    const auto opened = byName.getAudioDeviceSetup(), expected = jucesWay.getAudioDeviceSetup();
    EXPECT_EQ (opened.inputDeviceName, "First");
    EXPECT_EQ (opened.inputDeviceName, expected.inputDeviceName);
    EXPECT_EQ (opened.outputDeviceName, expected.outputDeviceName);
    EXPECT_EQ (opened.inputChannels, expected.inputChannels);
    EXPECT_EQ (opened.outputChannels, expected.outputChannels);
    EXPECT_EQ (opened.inputChannels.countNumberOfSetBits(), 4);
    EXPECT_EQ (opened.outputChannels.countNumberOfSetBits(), 2);

    ASSERT_NE (byName.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (byName.getCurrentAudioDevice()->isPlaying());
}

TEST (DefaultDeviceOpening, WithNoDevicesOpensNothingAndSaysNothingWentWrong)
{
    ManagerOfCountingType manager ({});
    EXPECT_TRUE (manager.openDefaultDevices (4, 2).isEmpty());
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.type->created, 0);
}
