/*
 * Checks that getAudioDeviceNames lists the input or output names of the manager's current device
 * type, in the order that type gives them. It also checks that it lists nothing when no type is
 * current. A fake type supplies fixed names and never creates a device.
 */
#include <engine/devices/AudioDeviceNames.h>

#include <gtest/gtest.h>

namespace
{
    /** A host with fixed device names that never opens a device. */
    class FakeDeviceType : public juce::AudioIODeviceType
    {
    public:
        FakeDeviceType (juce::StringArray ins, juce::StringArray outs)
            : juce::AudioIODeviceType ("Fake"), inputNames (std::move (ins)), outputNames (std::move (outs)) {}

        void scanForDevices() override {}
        // Returns one list or the other depending on direction. The other overrides only give
        // enough for the manager to accept and select the type.
        juce::StringArray getDeviceNames (bool wantInputNames) const override  { return wantInputNames ? inputNames : outputNames; }
        int getDefaultDeviceIndex (bool) const override                         { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override        { return -1; }
        bool hasSeparateInputsAndOutputs() const override                       { return true; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override  { return nullptr; }

    private:
        juce::StringArray inputNames, outputNames;
    };

    // Builds the expected entries, each with a name and both integer fields zero.
    juce::Array<AudioDeviceEntry> named (std::initializer_list<const char*> names)
    {
        juce::Array<AudioDeviceEntry> list;

        for (auto* n : names)
            list.add ({ n, 0, 0 });

        return list;
    }

    TEST (AudioDeviceNames, ListsNamesOfTheCurrentHostInItsOrder)
    {
        juce::AudioDeviceManager deviceManager;
        deviceManager.addAudioDeviceType (std::make_unique<FakeDeviceType> (juce::StringArray { "Mic", "Line In" },
                                                                            juce::StringArray { "Speakers", "Phones", "HDMI" }));
        // Only a current type's names are listed, so the fake type is made current.
        deviceManager.setCurrentAudioDeviceType ("Fake", true);

        EXPECT_EQ (getAudioDeviceNames (deviceManager, true), named ({ "Mic", "Line In" }));
        EXPECT_EQ (getAudioDeviceNames (deviceManager, false), named ({ "Speakers", "Phones", "HDMI" }));
    }

    TEST (AudioDeviceNames, NoCurrentHostGivesNoNames)
    {
        // Nothing is added or made current here.
        juce::AudioDeviceManager deviceManager;

        EXPECT_TRUE (getAudioDeviceNames (deviceManager, true).isEmpty());
        EXPECT_TRUE (getAudioDeviceNames (deviceManager, false).isEmpty());
    }
}
