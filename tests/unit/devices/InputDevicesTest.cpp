/*
 * Tests how the engine's DeviceManager builds its input devices. Wave inputs come one mono input
 * per channel of the open device. MIDI inputs list the ports from a replaceable lister, followed
 * by named virtual inputs. The tests check naming and default enabled state, that inputs keep
 * their identity and state across a reopen, change broadcasts, rescans that drop vanished ports,
 * and how a virtual input chooses which physical sources it takes messages from.
 */
#include "DeviceTestSupport.h"

#include "daw/engine/Engine.h"

using daw::InputDevice;
using devicetests::openTestDevice;

namespace
{
    // Records the name of the device each message came through and its note number, in arrival
    // order.
    struct RecordingConsumer : public daw::MidiInputDevice::Consumer
    {
        void handleIncomingMidiMessage (daw::MidiInputDevice& device, const juce::MidiMessage& m) override
        {
            sources.add (device.getName());
            notes.add (m.getNoteNumber());
        }

        juce::StringArray sources;
        juce::Array<int> notes;
    };

    // Used as the MIDI input lister, so the tests see the same two ports each time.
    juce::Array<juce::MidiDeviceInfo> twoKeyboards()
    {
        return { juce::MidiDeviceInfo ("Keys A", "id-a"), juce::MidiDeviceInfo ("Keys B", "id-b") };
    }

    // Each test gets a fresh engine and a DeviceManager on its property storage.
    struct InputDevicesTest : public ::testing::Test
    {
        daw::Engine engine { "DeviceTests" };
        daw::DeviceManager devices { engine.getPropertyStorage() };
    };
}

// One parameter set: the input channel count to open, and the wave input name expected for each
// channel in order.
struct WaveInputCase
{
    int numChannels;
    juce::StringArray expectedNames;
};

class WaveInputNaming : public InputDevicesTest,
                        public ::testing::WithParamInterface<WaveInputCase> {};

TEST_P (WaveInputNaming, OneMonoInputPerChannelWithTheFirstTwoEnabled)
{
    const auto& c = GetParam();
    ASSERT_NE (openTestDevice (devices.deviceManager, c.numChannels, 2), nullptr);
    ASSERT_EQ (devices.getNumWaveInDevices(), c.numChannels);

    for (int i = 0; i < c.numChannels; ++i)
    {
        auto* device = devices.getWaveInDevice (i);
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getName(), c.expectedNames[i]);
        EXPECT_EQ (device->getType(), "Wave Audio Input");
        EXPECT_EQ (device->getDeviceType(), InputDevice::waveDevice);
        EXPECT_EQ ((int) device->getDeviceType(), 0);
        EXPECT_EQ (device->getChannelIndex(), i);
        // Only the first two channels start enabled.
        EXPECT_EQ (device->isEnabled(), i < 2) << i;
        EXPECT_FALSE (device->isEndToEndEnabled());
    }

    // Indices past the last channel and negative indices both give null.
    EXPECT_EQ (devices.getWaveInDevice (c.numChannels), nullptr);
    EXPECT_EQ (devices.getWaveInDevice (-1), nullptr);
}

// The stereo case expects "Input 1" and "Input 2", while the other counts expect "Test Input n".
INSTANTIATE_TEST_SUITE_P (Channels, WaveInputNaming, ::testing::Values (
    WaveInputCase { 1, { "Test Input 1" } },
    WaveInputCase { 2, { "Input 1", "Input 2" } },
    WaveInputCase { 4, { "Test Input 1", "Test Input 2", "Test Input 3", "Test Input 4" } },
    WaveInputCase { 6, { "Test Input 1", "Test Input 2", "Test Input 3", "Test Input 4", "Test Input 5", "Test Input 6" } }));

TEST_F (InputDevicesTest, NoOpenDeviceMeansNoWaveInputs)
{
    EXPECT_EQ (devices.getNumWaveInDevices(), 0);
    ASSERT_NE (openTestDevice (devices.deviceManager, 4, 2), nullptr);
    EXPECT_EQ (devices.getNumWaveInDevices(), 4);
    devices.deviceManager.closeAudioDevice();
    // Closing the device removes all wave inputs.
    EXPECT_EQ (devices.getNumWaveInDevices(), 0);
}

TEST_F (InputDevicesTest, WaveInputsFollowTheDeviceAndKeepTheirStateAcrossAReopen)
{
    ASSERT_NE (openTestDevice (devices.deviceManager, 4, 2), nullptr);
    auto* third = devices.getWaveInDevice (2);
    third->setEnabled (true);
    third->flipEndToEnd();
    devices.getWaveInDevice (0)->setEnabled (false);

    ASSERT_NE (openTestDevice (devices.deviceManager, 4, 2), nullptr);
    // Reopening with the same channel count keeps the same object for each channel, along with its
    // enabled and end-to-end state.
    EXPECT_EQ (devices.getWaveInDevice (2), third);
    EXPECT_TRUE (third->isEnabled());
    EXPECT_TRUE (third->isEndToEndEnabled());
    EXPECT_FALSE (devices.getWaveInDevice (0)->isEnabled());

    // Reopening with fewer channels keeps the per-channel state: channel 0 stays disabled and
    // channel 1 keeps its default enabled state.
    ASSERT_NE (openTestDevice (devices.deviceManager, 2, 2), nullptr);
    ASSERT_EQ (devices.getNumWaveInDevices(), 2);
    EXPECT_EQ (devices.getWaveInDevice (0)->getName(), "Input 1");
    EXPECT_FALSE (devices.getWaveInDevice (0)->isEnabled());   // the enabled state belongs to the channel
    EXPECT_TRUE (devices.getWaveInDevice (1)->isEnabled());
}

TEST_F (InputDevicesTest, EnablingAnInputBroadcastsAChange)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    ASSERT_NE (openTestDevice (devices.deviceManager, 4, 2), nullptr);
    // Builds the input list and lets pending broadcasts run before listening, so the counter only
    // sees the change made by enabling channel 3.
    devices.getNumWaveInDevices();
    devicetests::pumpMessages();
    devices.addChangeListener (&counter);

    devices.getWaveInDevice (3)->setEnabled (true);
    devicetests::pumpMessages();
    EXPECT_GE (counter.count, 1);
    devices.removeChangeListener (&counter);
}

TEST_F (InputDevicesTest, MidiInputsListPhysicalPortsThenVirtualInputs)
{
    devices.setMidiInputLister (twoKeyboards);
    ASSERT_TRUE (devices.createVirtualMidiDevice ("Virtual").wasOk());
    // Duplicate and empty names are both refused.
    EXPECT_TRUE (devices.createVirtualMidiDevice ("Virtual").failed());
    EXPECT_TRUE (devices.createVirtualMidiDevice ("").failed());

    // The two physical ports come first in lister order, followed by the virtual input.
    ASSERT_EQ (devices.getNumMidiInDevices(), 3);
    EXPECT_EQ (devices.getMidiInDevice (0)->getName(), "Keys A");
    EXPECT_EQ (devices.getMidiInDevice (1)->getName(), "Keys B");
    EXPECT_EQ (devices.getMidiInDevice (2)->getName(), "Virtual");
    EXPECT_EQ (devices.getMidiInDevice (3), nullptr);

    EXPECT_EQ ((int) devices.getMidiInDevice (0)->getDeviceType(), 2);
    EXPECT_EQ ((int) devices.getMidiInDevice (2)->getDeviceType(), 3);
    // A new virtual input starts enabled with end-to-end on.
    EXPECT_TRUE (devices.getMidiInDevice (2)->isEndToEndEnabled());
    EXPECT_TRUE (devices.getMidiInDevice (2)->isEnabled());
    EXPECT_EQ (devices.findVirtualMidiDevice ("Virtual"), devices.getMidiInDevice (2));

    auto all = devices.getAllInputDevices();
    // No audio device is open, so there are no wave inputs and the list holds only the three MIDI
    // inputs.
    EXPECT_EQ (all.size(), 3);
}

TEST_F (InputDevicesTest, RescanKeepsRemainingPortsAndDropsVanishedOnes)
{
    devices.setMidiInputLister (twoKeyboards);
    auto* keysB = devices.getMidiInDevice (1);

    // With the lister unchanged, the rescan returns false.
    EXPECT_FALSE (devices.rescanMidiInputDevices());

    devices.setMidiInputLister ([] { return juce::Array<juce::MidiDeviceInfo> { juce::MidiDeviceInfo ("Keys B", "id-b") }; });
    ASSERT_EQ (devices.getNumMidiInDevices(), 1);
    // The surviving "Keys B" keeps its object and moves to index 0, while "Keys A" is dropped.
    EXPECT_EQ (devices.getMidiInDevice (0), keysB);
}

TEST_F (InputDevicesTest, VirtualInputTakesOnlyTheNamedSourcesUnlessToldToTakeAll)
{
    devices.setMidiInputLister (twoKeyboards);
    devices.createVirtualMidiDevice ("Virtual");
    auto* keysA = dynamic_cast<daw::PhysicalMidiInputDevice*> (devices.getMidiInDevice (0));
    auto* keysB = dynamic_cast<daw::PhysicalMidiInputDevice*> (devices.getMidiInDevice (1));
    auto* virtualInput = devices.findVirtualMidiDevice ("Virtual");
    ASSERT_TRUE (keysA != nullptr && keysB != nullptr && virtualInput != nullptr);

    RecordingConsumer atVirtual, atKeysB;
    virtualInput->addConsumer (&atVirtual);
    keysB->addConsumer (&atKeysB);

    // Clearing first leaves "Keys A" as the only named source.
    virtualInput->clearSourceDeviceNames();
    virtualInput->addSourceDeviceName ("Keys A");
    EXPECT_EQ (virtualInput->getSourceDeviceNames(), juce::StringArray ("Keys A"));

    keysA->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, 0.5f));
    keysB->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 61, 0.5f));
    virtualInput->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 62, 0.5f));

    // The virtual input gets 60 from its named source and 62 sent to it directly, but not 61 from
    // "Keys B", which only that port's own consumer gets.
    EXPECT_EQ (atVirtual.notes, juce::Array<int> ({ 60, 62 }));
    EXPECT_EQ (atKeysB.notes, juce::Array<int> ({ 61 }));

    // Accepting all inputs makes messages from "Keys B" reach the virtual input as well.
    virtualInput->setAcceptsAllInputs (true);
    keysB->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 63, 0.5f));
    EXPECT_EQ (atVirtual.notes.getLast(), 63);

    virtualInput->setAcceptsAllInputs (false);
    virtualInput->clearSourceDeviceNames();
    keysA->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 64, 0.5f));
    // With no named sources and accept-all off, the 64 from "Keys A" is not delivered, so the
    // three notes 60, 62 and 63 remain.
    EXPECT_EQ (atVirtual.notes.size(), 3);

    virtualInput->removeConsumer (&atVirtual);
    virtualInput->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 65, 0.5f));
    // After the consumer is removed, messages sent straight to the virtual input are no longer
    // recorded.
    EXPECT_EQ (atVirtual.notes.size(), 3);
    keysB->removeConsumer (&atKeysB);
}
