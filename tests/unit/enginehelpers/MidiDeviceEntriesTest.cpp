/*
 * Tests getMidiInputEntries and getMidiOutputEntries through the MidiDeviceSource interface, so
 * FakeMidiDevices decides which devices exist. An input is active when it is enabled. An output is
 * active when its identifier matches the default output. A last test runs the
 * juce::AudioDeviceManager overload against whatever the machine reports.
 */
#include "ArrayOf.h"

#include <engine/devices/MidiDeviceEntries.h>

#include <gtest/gtest.h>

namespace
{
    /** Devices as a test wants them; the machine itself may have no MIDI system. */
    struct FakeMidiDevices : MidiDeviceSource
    {
        juce::Array<juce::MidiDeviceInfo> inputs, outputs;
        juce::StringArray enabledInputs;
        juce::String defaultOutput;

        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() const override    { return inputs; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() const override   { return outputs; }
        bool isInputEnabled (const juce::String& id) const override              { return enabledInputs.contains (id); }
        juce::String getDefaultOutputIdentifier() const override                 { return defaultOutput; }
    };

    class MidiDeviceEntries : public testing::Test
    {
    protected:
        MidiDeviceEntries()
        {
            // Two inputs share the name Keys, so entries are told apart by identifier and must
            // keep this system order.
            devices.inputs = arrayOf<juce::MidiDeviceInfo> ({ { "Keys", "hw:1" }, { "Pads", "hw:2" }, { "Keys", "hw:3" } });
            devices.outputs = arrayOf<juce::MidiDeviceInfo> ({ { "Synth", "out:1" }, { "Thru", "out:2" } });
        }

        FakeMidiDevices devices;
    };

    TEST_F (MidiDeviceEntries, InputsKeepSystemOrderAndFollowEnabledFlags)
    {
        devices.enabledInputs = { "hw:2", "hw:3" };

        EXPECT_EQ (getMidiInputEntries (devices),
                   arrayOf<MidiDeviceEntry> ({ { "Keys", "hw:1", false }, { "Pads", "hw:2", true }, { "Keys", "hw:3", true } }));
    }

    TEST_F (MidiDeviceEntries, OnlyTheDefaultOutputIsActive)
    {
        devices.defaultOutput = "out:2";

        EXPECT_EQ (getMidiOutputEntries (devices),
                   arrayOf<MidiDeviceEntry> ({ { "Synth", "out:1", false }, { "Thru", "out:2", true } }));
    }

    // The default output stays empty, and an output with an empty identifier is added. An empty
    // default must not match that empty identifier, so all three outputs stay inactive.
    TEST_F (MidiDeviceEntries, NoDefaultOutputMakesNoOutputActive)
    {
        devices.outputs.add ({ "Nameless", "" });

        EXPECT_EQ (getMidiOutputEntries (devices),
                   arrayOf<MidiDeviceEntry> ({ { "Synth", "out:1", false }, { "Thru", "out:2", false }, { "Nameless", "", false } }));
    }

    TEST_F (MidiDeviceEntries, NoDevicesGiveEmptyLists)
    {
        FakeMidiDevices none;

        EXPECT_TRUE (getMidiInputEntries (none).isEmpty());
        EXPECT_TRUE (getMidiOutputEntries (none).isEmpty());
    }

    TEST (SystemMidiDevices, DeviceManagerFormMatchesTheSystemLists)
    {
        juce::AudioDeviceManager deviceManager;

        // Only the counts are compared, because the real device lists vary from machine to machine
        // and may be empty.
        EXPECT_EQ (getMidiInputEntries (deviceManager).size(), juce::MidiInput::getAvailableDevices().size());
        EXPECT_EQ (getMidiOutputEntries (deviceManager).size(), juce::MidiOutput::getAvailableDevices().size());
    }
}
