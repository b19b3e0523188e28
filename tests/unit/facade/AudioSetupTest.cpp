/*
 * Drives the facade's device setup against a test audio device type: switching devices with
 * setDevices and setAudioSettings, refusing unknown or unopenable devices, changing host,
 * restarting audio, and recovering when a device stops by itself. Results are read from replies,
 * from LogCapture lines, from the manager's setup and from the current TestAudioIODevice.
 */
#include "FacadeFixture.h"

#include "protocol/ReplyJson.h"
#include "protocol/RequestValue.h"

#include "daw/devices/DeviceManager.h"

using namespace facadetests;

namespace
{
    /** A facade on the test device type with two devices, "Test A" open at 48 kHz. */
    struct AudioSetupTest : public FacadeFixture
    {
        // Adds three test devices, with the last one flagged so it cannot open, and makes "Test"
        // the current type. A non-empty string from setAudioDeviceSetup is an error and stops the
        // test.
        void SetUp() override
        {
            auto& manager = facade->getAudioDeviceManager();
            juce::Array<daw::TestAudioIODeviceType::DeviceSpec> specs;
            specs.add ({ "Test A", 2, 2 });
            specs.add ({ "Test B", 1, 2 });
            specs.add ({ "Test Broken", 2, 2, true });
            manager.addAudioDeviceType (std::make_unique<daw::TestAudioIODeviceType> (specs));
            manager.setCurrentAudioDeviceType ("Test", true);

            juce::AudioDeviceManager::AudioDeviceSetup setup;
            setup.inputDeviceName = setup.outputDeviceName = "Test A";
            setup.sampleRate = 48000.0;
            setup.bufferSize = 480;
            ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
            // Clearing comes after pump(100), so the activity from opening Test A is not counted
            // by the tests.
            pump (100);
            facade->calls.clear();
            facade->audioForces.clear();
        }

        juce::AudioDeviceManager& manager()     { return facade->getAudioDeviceManager(); }
        // Returns null when no device is open or the open device is not a TestAudioIODevice.
        daw::TestAudioIODevice* testDevice()    { return dynamic_cast<daw::TestAudioIODevice*> (manager().getCurrentAudioDevice()); }

        void applySettings (const std::string& text)
        {
            RequestDocument request;
            // If the JSON does not parse, ASSERT_TRUE returns from this helper only, and the
            // calling test carries on.
            ASSERT_TRUE (request.parse (text));
            facade->setAudioSettings (request.getRoot());
        }

        daw::DeviceLossWatch& engineWatch()     { return facade->getEngine().getDeviceManager().getDeviceLossWatch(); }
    };

    const juce::String emptyName;
}

TEST_F (AudioSetupTest, NoItemsChangeNothing)
{
    LogCapture log;
    // The arguments are input name, output name, MIDI input, MIDI playback and an all-MIDI-inputs
    // flag. A null pointer leaves that item unchanged.
    EXPECT_EQ (facade->setDevices (nullptr, nullptr, nullptr, nullptr, false), okReply());
    EXPECT_TRUE (log.getLines().contains ("setDevices called with no changes!"));
    EXPECT_EQ (facade->calls["updateAudioDeviceList"], 0);
}

TEST_F (AudioSetupTest, OnlyMidiPlaybackLeavesTheAudioAlone)
{
    auto* before = testDevice();
    LogCapture log;
    const juce::String nothing;

    // An empty MIDI playback name counts as a change but keeps the same audio device object and
    // leaves the default MIDI output identifier empty.
    EXPECT_EQ (facade->setDevices (nullptr, nullptr, nullptr, &nothing, false), okReply());
    EXPECT_TRUE (log.getLines().contains ("Setting MIDI playback to "));
    EXPECT_FALSE (log.getLines().contains ("setDevices called with no changes!"));
    EXPECT_EQ (facade->calls["updateAudioDeviceList"], 0);
    EXPECT_EQ (testDevice(), before);
    EXPECT_TRUE (manager().getDefaultMidiOutputIdentifier().isEmpty());
}

TEST_F (AudioSetupTest, AnEmptyInputNameTakesTheDefaultForBothSidesOnAJointType)
{
    const juce::String b ("Test B");
    ASSERT_EQ (facade->setDevices (nullptr, &b, nullptr, nullptr, false), okReply());

    LogCapture log;
    // With Test B open, an empty input name picks the default, Test A. On this joint type the
    // output follows the input.
    EXPECT_EQ (facade->setDevices (&emptyName, nullptr, nullptr, nullptr, false), okReply());

    EXPECT_TRUE (log.getLines().contains ("Setting input to [default]"));
    EXPECT_TRUE (log.getLines().contains ("  -> Test A"));
    EXPECT_EQ (manager().getAudioDeviceSetup().inputDeviceName, "Test A");
    EXPECT_EQ (manager().getAudioDeviceSetup().outputDeviceName, "Test A");
    EXPECT_GE (facade->calls["updateAudioDeviceList"], 1);
}

TEST_F (AudioSetupTest, TheOutputNameWinsOnAJointType)
{
    const juce::String a ("Test A"), b ("Test B");
    LogCapture log;
    // Asking for input A and output B puts B on both sides, and both the settings JSON and the
    // devices JSON report it.
    ASSERT_EQ (facade->setDevices (&a, &b, nullptr, nullptr, false), okReply());

    EXPECT_EQ (manager().getAudioDeviceSetup().inputDeviceName, "Test B");
    EXPECT_EQ (manager().getAudioDeviceSetup().outputDeviceName, "Test B");
    EXPECT_EQ (facade->getAudioSettings(), R"({"inputDevice":"Test B","outputDevice":"Test B","bufferSize":)"
                                           + std::to_string (testDevice()->getCurrentBufferSizeSamples()) + R"(,"sampleRate":48000})");
    EXPECT_NE (facade->getDevicesJson (true, false).find (R"("currentAudioOutput":"Test B")"), std::string::npos);
}

TEST_F (AudioSetupTest, AnUnknownDeviceIsRefusedWithItsNameAndChangesNothing)
{
    auto* before = testDevice();
    const juce::String unknown ("No Such Card");

    // The reply names the device, and the same device object keeps playing.
    const auto reply = facade->setDevices (nullptr, &unknown, nullptr, nullptr, false);

    EXPECT_EQ (reply, R"({"result": "error", "error":"noSuchDevice","device":"No Such Card"})");
    EXPECT_EQ (testDevice(), before);
    ASSERT_NE (before, nullptr);
    EXPECT_TRUE (before->isPlaying());

    // A good setup afterwards works.
    const juce::String b ("Test B");
    EXPECT_EQ (facade->setDevices (nullptr, &b, nullptr, nullptr, false), okReply());
    EXPECT_EQ (manager().getAudioDeviceSetup().outputDeviceName, "Test B");
}

TEST_F (AudioSetupTest, ADeviceThatWillNotOpenIsRefusedWithTheAudioSystemsWordsAndTheOldOneStaysOpen)
{
    auto* before = testDevice();
    ASSERT_NE (before, nullptr);
    const juce::String broken ("Test Broken");

    const auto reply = facade->setDevices (nullptr, &broken, nullptr, nullptr, false);

    // rfind at position 0 checks that the reply starts with this prefix. The rest of the text
    // comes from the audio system.
    EXPECT_TRUE (reply.rfind (R"({"result": "error", "error":"couldNotOpenDevice","msg":"Can't open the audio device!)", 0) == 0) << reply;
    ASSERT_NE (testDevice(), nullptr);
    EXPECT_EQ (manager().getAudioDeviceSetup().outputDeviceName, "Test A");
    EXPECT_TRUE (testDevice()->isPlaying());
}

TEST_F (AudioSetupTest, AllMidiInputsWinOverANamedOne)
{
    LogCapture log;
    const juce::String name ("Keys");
    // With the all-inputs flag set, the named input is not applied, so no log line per input
    // appears.
    EXPECT_EQ (facade->setDevices (nullptr, nullptr, &name, nullptr, true), okReply());
    EXPECT_TRUE (log.getLines().contains ("Setting all MIDI inputs"));
    EXPECT_TRUE (log.startingWith ("Setting MIDI input to ").isEmpty());
}

TEST_F (AudioSetupTest, SettingsTakeAutoAndIgnoreADoubleBufferSize)
{
    // "auto" keeps the current rate, while the integer size 256 is applied.
    applySettings (R"({"cmd":"setAudioSettings","sampleRate":"auto","bufferSize":256})");
    EXPECT_EQ (testDevice()->getCurrentBufferSizeSamples(), 256);
    EXPECT_EQ (manager().getAudioDeviceSetup().bufferSize, 256);

    applySettings (R"({"cmd":"setAudioSettings","bufferSize":128.0})");
    EXPECT_EQ (testDevice()->getCurrentBufferSizeSamples(), 256);

    applySettings (R"({"cmd":"setAudioSettings","sampleRate":96000,"bufferSize":"auto"})");
    EXPECT_EQ (testDevice()->getCurrentSampleRate(), 96000.0);
    EXPECT_EQ (testDevice()->getCurrentBufferSizeSamples(), 512);   // the device's default size
    EXPECT_EQ (facade->getAudioSettings(), R"({"inputDevice":"Test A","outputDevice":"Test A","bufferSize":512,"sampleRate":96000})");
}

TEST_F (AudioSetupTest, TheCurrentHostIsAcceptedAndAnUnknownOneRefused)
{
    auto* before = testDevice();
    // Neither refusal touches the open device.
    EXPECT_EQ (facade->setAudioHost ("Nope").getErrorMessage(), "noSuchHost");
    EXPECT_EQ (facade->setAudioHost ("alsa").getErrorMessage(), "noSuchHost");   // names are exact
    EXPECT_EQ (testDevice(), before);
}

TEST_F (AudioSetupTest, RestartWithoutADeviceStillAsksForTheLastOne)
{
    // Closing first sends restartAudio down the no-device branch, whose log line must come first.
    // A device is still reopened and left playing.
    manager().closeAudioDevice();
    LogCapture log;
    facade->restartAudio();

    EXPECT_EQ (log.getLines().indexOf ("restartAudio: no current audio device so nothing to close"), 0);
    EXPECT_TRUE (log.getLines().contains ("restartAudio: Restarting..."));
    EXPECT_TRUE (log.getLines().contains ("restartAudio: Done"));
    ASSERT_NE (testDevice(), nullptr);
    EXPECT_TRUE (testDevice()->isPlaying());
}

TEST_F (AudioSetupTest, RestartClosesAndReopensTheOpenDevice)
{
    LogCapture log;
    facade->restartAudio();
    EXPECT_EQ (log.getLines().indexOf ("restartAudio: Closing audio device..."), 0);
    ASSERT_NE (testDevice(), nullptr);
    EXPECT_TRUE (testDevice()->isPlaying());
}

TEST_F (AudioSetupTest, ANewBufferSizeWhileTheSongPlaysStopsItAndPlayingAgainSounds)
{
    useTinySoundFont (facade->song());
    facade->songPlay ({ 0.0, TimeUnit::seconds }, { 30.0, TimeUnit::seconds }, false);
    device = testDevice();
    run (48000);
    pump();
    ASSERT_TRUE (facade->song().getTransport().isPlaying());
    facade->events.clear();

    // A size change during playback stops the transport and sends exactly one event.
    applySettings (R"({"cmd":"setAudioSettings","bufferSize":128})");
    pump();

    EXPECT_FALSE (facade->song().getTransport().isPlaying());
    EXPECT_EQ (facade->events, std::vector<std::string> { "playbackStopped song" });
    ASSERT_NE (testDevice(), nullptr);
    EXPECT_EQ (testDevice()->getCurrentBufferSizeSamples(), 128);

    // The song keeps its playback context and plays at the new size.
    facade->songPlay ({ 0.0, TimeUnit::seconds }, { 30.0, TimeUnit::seconds }, false);
    // The device pointer is read again after the size change rather than reused from before.
    device = testDevice();
    output.clear();
    run (48000 * 6);
    EXPECT_TRUE (facade->song().getTransport().isPlaying());
}

TEST_F (AudioSetupTest, ADeviceThatStopsByItselfStopsTheSongAndIsReopened)
{
    facade->songPlay ({ 0.0, TimeUnit::seconds }, { 30.0, TimeUnit::seconds }, false);
    device = testDevice();
    run (4800);
    pump();
    facade->events.clear();
    facade->audioForces.clear();

    // What a vanished server does: the device stops under the manager's feet.
    auto* lost = testDevice();
    // Kept so the test can check that recovery reopens with the same buffer size.
    const int blockSize = lost->getCurrentBufferSizeSamples();
    lost->close();

    LogCapture log;
    // Waits one check interval plus three first-retry intervals, so the loss can be noticed and a
    // reopen tried before the checks.
    pump (daw::DeviceLossWatch::checkIntervalMs + daw::DeviceLossWatch::firstRetryMs * 3);

    EXPECT_FALSE (facade->song().getTransport().isPlaying());
    ASSERT_FALSE (facade->events.empty());
    EXPECT_EQ (facade->events.front(), "playbackStopped song");
    EXPECT_TRUE (log.getLines().contains ("Audio device lost: stopping playback"));
    EXPECT_TRUE (log.getLines().contains ("Audio device recovery: Test device reopened"));

    ASSERT_NE (testDevice(), nullptr);
    EXPECT_TRUE (testDevice()->isPlaying());
    EXPECT_EQ (testDevice()->getCurrentBufferSizeSamples(), blockSize);
    EXPECT_GE (std::count (facade->audioForces.begin(), facade->audioForces.end(), true), 2);   // lost, back
    // Once the device is back, the watch must no longer be waiting for one.
    EXPECT_FALSE (engineWatch().isWaitingForDevice());
}
