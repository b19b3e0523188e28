/*
 * Checks the devices JSON the facade builds, and how device changes are handled. The tests open
 * the two-in two-out test device, read the JSON with different flags, and follow
 * updateAudioDeviceList, updateMidiDeviceList and the MIDI poll through their log lines and return
 * values.
 */
#include "FacadeFixture.h"

#include "daw/daw.h"

using namespace facadetests;

namespace
{
    struct DevicesTest : public FacadeFixture {};
}

TEST_F (DevicesTest, TheTestDeviceShowsInTheDevicesJson)
{
    openTestDevice (44100.0, 256);
    // Both flags are set, so the JSON carries the current audio device members and the MIDI inputs
    // as well as the hosts.
    const auto json = facade->getDevicesJson (true, true);

    EXPECT_NE (json.find ("\"currentHost\":\"Test\""), std::string::npos) << json;
    EXPECT_NE (json.find ("\"currentAudioOutput\":\"Test 2x2\""), std::string::npos) << json;
    // The sample rate is printed with six decimals.
    EXPECT_NE (json.find ("\"currentSampleRate\":44100.000000"), std::string::npos) << json;
    EXPECT_NE (json.find ("\"audioOutputChannels\":[{\"name\":"), std::string::npos) << json;
    EXPECT_NE (json.find ("\"midiInputs\":["), std::string::npos) << json;
    EXPECT_EQ (json.rfind ("{\"hosts\":[", 0), 0u);
    EXPECT_NE (json.find ("\"Test\""), std::string::npos);   // the host list itself was read at start
}

TEST_F (DevicesTest, FlagsChooseTheMembers)
{
    const auto hostsOnly = facade->getDevicesJson (false, false);
    // With both flags false the JSON holds only the host list and still ends as a closed object.
    EXPECT_EQ (hostsOnly.rfind ("{\"hosts\":[", 0), 0u);
    EXPECT_EQ (hostsOnly.find ("midiInputs"), std::string::npos);
    EXPECT_EQ (hostsOnly.back(), '}');

    const auto midiOnly = facade->getDevicesJson (false, true);
    // The second flag adds the MIDI inputs right after the hosts array, without the current audio
    // device members.
    EXPECT_NE (midiOnly.find ("],\"midiInputs\":["), std::string::npos) << midiOnly;
    EXPECT_EQ (midiOnly.find ("currentHost"), std::string::npos);
}

TEST_F (DevicesTest, ChangingTheDeviceIsReportedAndRewiresTheListenerInputs)
{
    openTestDevice();
    LogCapture log;
    // The output is the same Test 2x2 device as before, so the call returns false, and the log
    // shows the previous and new names.
    EXPECT_FALSE (facade->updateAudioDeviceList (false));
    EXPECT_TRUE (log.getLines().contains ("updateAudioDeviceList Previous audio output: Test 2x2 new audio output: Test 2x2 (index 0)"));
    // Accepts either a single input line or two separate lines for the device's inputs.
    EXPECT_TRUE (log.getLines().contains ("updateAudioDeviceList Adding input name for Test 2x2: Input 1 (active)")
                 || log.startingWith ("updateAudioDeviceList Adding input name for Test 2x2: ").size() == 2) << log.getLines().joinIntoString ("\n");
    EXPECT_GT (log.startingWith ("resetListenerAudioTrackInputs ").size(), 3);

    // Both wave inputs feed the listener audio track, armed, at their own index.
    EXPECT_TRUE (log.getLines().contains ("resetListenerAudioTrackInputs Set target track to \"Listener Audio\""));
}

TEST_F (DevicesTest, MidiListsReportOnlyChanges)
{
    LogCapture log;
    // Without force there is no change and no log line. With force it still returns false but logs
    // the update.
    EXPECT_FALSE (facade->updateMidiDeviceList (false));
    EXPECT_FALSE (log.getLines().contains ("MIDI device list changed"));
    EXPECT_FALSE (facade->updateMidiDeviceList (true));
    EXPECT_TRUE (log.getLines().contains ("MIDI inputs updated"));
    EXPECT_TRUE (log.getLines().contains ("MIDI device list changed"));
}

TEST_F (DevicesTest, TheMidiPollFindsNewPortsAndDropsGoneOnes)
{
    auto& devices = facade->getEngine().getDeviceManager();
    auto ports = std::make_shared<juce::Array<juce::MidiDeviceInfo>>();
    // The lister returns a shared list captured by the lambda, so the test can add or remove ports
    // between polls.
    devices.setMidiInputLister ([ports] { return *ports; });
    const int before = devices.getNumMidiInDevices();

    auto named = [&devices] (const juce::String& name)
    {
        for (int i = 0; i < devices.getNumMidiInDevices(); ++i)
            if (devices.getMidiInDevice (i)->getName() == name)
                return true;

        return false;
    };

    ports->add (juce::MidiDeviceInfo ("Keys", "id-keys"));
    // A tick of the MIDI device timer polls the lister and opens the new port.
    facade->timerCallback (Tembrel::midiDeviceTimerId);
    EXPECT_EQ (devices.getNumMidiInDevices(), before + 1);
    EXPECT_TRUE (named ("Keys"));

    ports->clear();
    // After the port disappears from the list, the next poll removes it.
    facade->timerCallback (Tembrel::midiDeviceTimerId);
    EXPECT_EQ (devices.getNumMidiInDevices(), before);
    EXPECT_FALSE (named ("Keys"));
}
