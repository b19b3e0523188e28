/*
 * Checks how the facade wires input devices onto its edits through the track-input helpers. It
 * covers wave inputs on the listener audio track, the virtual MIDI input on the listener MIDI
 * track, arming and monitoring switches, inputs after device channels are disabled, and a facade
 * call made off the message thread. Each test opens the test device first. The two accessors
 * dereference getListenerTrack without a null check, so they rely on both listener tracks
 * existing.
 */
#include "FacadeFixture.h"

#include "engine/recording/TrackInputs.h"

#include "daw/devices/InputDevice.h"

#include <thread>

using namespace facadetests;

namespace
{
    struct InputWiringTest : public FacadeFixture
    {
        void SetUp() override   { openTestDevice(); }

        daw::AudioTrack& listenerAudio()    { return *facade->getListenerTrack (TrackKind::audio); }
        daw::AudioTrack& listenerMidi()     { return *facade->getListenerTrack (TrackKind::midi); }
    };
}

TEST_F (InputWiringTest, EveryWaveInputFeedsTheListenerAudioTrackArmedAndUnmonitored)
{
    // The test device offers two wave inputs, at indices 0 and 1. Index 2 is checked below to
    // report no device and no arming.
    auto instances = getTrackInputDeviceInstances (listenerAudio(), facade->listener());
    ASSERT_EQ (instances.size(), 2u);

    for (int index : { 0, 1 })
    {
        EXPECT_TRUE (trackHasInputDevice (listenerAudio(), index));
        EXPECT_TRUE (isTrackArmed (listenerAudio(), index));
        EXPECT_FALSE (isTrackMonitoringInput (listenerAudio(), index));
    }

    EXPECT_FALSE (trackHasInputDevice (listenerAudio(), 2));
    EXPECT_FALSE (isTrackArmed (listenerAudio(), 2));
}

TEST_F (InputWiringTest, TheVirtualInputFeedsTheListenerMidiTrack)
{
    // The capture starts before the lookup so that the lines the lookup writes are recorded.
    LogCapture log;
    auto* instance = getTrackInputDeviceInstance (listenerMidi(), facade->listener());
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->owner.getName(), "Virtual");
    EXPECT_EQ (instance->owner.getDeviceType(), daw::InputDevice::virtualMidiDevice);
    EXPECT_TRUE (log.getLines().contains ("getTrackInputDeviceInstance returning Virtual"));
    EXPECT_TRUE (log.getLines().contains ("getTrackInputDeviceInstance instance name: Virtual type: Virtual MIDI Input (3)"));

    // No song track is fed while the song has no playback context.
    EXPECT_EQ (getTrackInputDeviceInstance (*facade->getMidiTrack (0), facade->song()), nullptr);
}

TEST_F (InputWiringTest, ArmingAndMonitoringFollowTheirSwitches)
{
    // Arming is kept per input index, so disarming input 1 leaves input 0 armed.
    setTrackArmed (listenerAudio(), false, 1);
    EXPECT_FALSE (isTrackArmed (listenerAudio(), 1));
    EXPECT_TRUE (isTrackArmed (listenerAudio(), 0));

    setTrackInputMonitoring (listenerAudio(), true, 0);
    EXPECT_TRUE (isTrackMonitoringInput (listenerAudio(), 0));
    // Switching monitoring on twice leaves it on, and a single off switches it off again.
    setTrackInputMonitoring (listenerAudio(), true, 0);
    EXPECT_TRUE (isTrackMonitoringInput (listenerAudio(), 0));
    setTrackInputMonitoring (listenerAudio(), false, 0);
    EXPECT_FALSE (isTrackMonitoringInput (listenerAudio(), 0));
}

TEST_F (InputWiringTest, DisabledChannelsAreLeftOutOfTheRecordingInputs)
{
    auto& manager = facade->getAudioDeviceManager();
    auto setup = manager.getAudioDeviceSetup();
    // Only input channel 0 stays enabled. setAudioDeviceSetup returns an empty error string on
    // success, and pump lets the device-change callbacks run before the inputs are reset.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setBit (0);
    ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty());
    pump (100);

    LogCapture log;
    facade->resetListenerAudioTrackInputs();
    EXPECT_TRUE (log.getLines().contains ("resetListenerAudioTrackInputs Toggling wave input devices:"));
    // With one enabled channel, only one wave input instance is left on the listener audio track.
    EXPECT_EQ (getTrackInputDeviceInstances (listenerAudio(), facade->listener()).size(), 1u);
}

TEST_F (InputWiringTest, AnOperationCalledFromAnotherThreadRunsOnTheMessageThread)
{
    std::atomic<bool> done { false };
    // The call is made from a worker thread while this thread pumps the message loop, so the
    // operation can run there. Pumping stops as soon as done is set, or after 200 rounds of 10 ms.
    std::thread caller ([&]
    {
        facade->setPlaybackPosition (ContextIds::listener, { 2.0, TimeUnit::seconds });
        done = true;
    });

    for (int i = 0; i < 200 && ! done; ++i)
        pump (10);

    caller.join();
    EXPECT_TRUE (done);
    EXPECT_DOUBLE_EQ (facade->listener().getTransport().position.get(), 6.0);
}
