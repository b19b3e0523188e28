#pragma once

#include "engine/Tembrel.h"
#include "support/LogCapture.h"

#include "support/TestAudioDeviceType.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace facadetests
{
    /** A facade that counts the calls of the operations a subclass overrides to publish, and keeps
        the texts of the "midi" messages it is handed. */
    class CountingFacade : public Tembrel
    {
    public:
        using Tembrel::Tembrel;

        void handlePlaybackStarted (EditWrapper& e) override    { events.push_back ("playbackStarted " + e.name.toStdString()); Tembrel::handlePlaybackStarted (e); }
        void handlePlaybackStopped (EditWrapper& e) override    { events.push_back ("playbackStopped " + e.name.toStdString()); Tembrel::handlePlaybackStopped (e); }
        void handleRecordingStarted (EditWrapper& e) override   { events.push_back ("recordingStarted " + e.name.toStdString()); Tembrel::handleRecordingStarted (e); }
        void handleRecordingStopped (EditWrapper& e) override   { events.push_back ("recordingStopped " + e.name.toStdString()); Tembrel::handleRecordingStopped (e); }

        bool updateAudioDeviceList (bool force) override        { ++calls["updateAudioDeviceList"]; audioForces.push_back (force); return Tembrel::updateAudioDeviceList (force); }
        bool updateMidiDeviceList (bool force) override         { ++calls["updateMidiDeviceList"]; return Tembrel::updateMidiDeviceList (force); }
        void updateMidiInputs() override                        { ++calls["updateMidiInputs"]; Tembrel::updateMidiInputs(); }
        void resetListenerAudioTrackInputs() override           { ++calls["resetListenerAudioTrackInputs"]; Tembrel::resetListenerAudioTrackInputs(); }
        daw::AudioTrack* getListenerTrack (TrackKind k) override { ++calls["getListenerTrack"]; return Tembrel::getListenerTrack (k); }
        void routeMidiTracksToSynths() override                 { ++calls["routeMidiTracksToSynths"]; Tembrel::routeMidiTracksToSynths(); }

        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
        {
            Tembrel::handleIncomingMidiMessage (source, message);
            midiTexts.push_back (midiMessageText (source, message));
        }

        EditWrapper& song()         { return *songEdit; }
        EditWrapper& listener()     { return *listenerEdit; }
        juce::MidiKeyboardState& keyboard()  { return keyboardState; }
        int inputChannel() const    { return listenerInputChannel; }
        void forgetVirtualInput()   { virtualMidiInput = nullptr; }

        std::vector<std::string> events;
        std::map<std::string, int> calls;
        std::vector<std::string> midiTexts;
        std::vector<bool> audioForces;
    };

    /** A facade built fresh for each test, whose audio device can be replaced by the test device
        that a test drives block by block. */
    struct FacadeFixture : public ::testing::Test
    {
        FacadeFixture();
        ~FacadeFixture() override;

        /** Switches the engine to the test device type and opens a device with 2 inputs and 2
            outputs; the device manager's change broadcasts are delivered before this returns. */
        void openTestDevice (double sampleRate = 48000.0, int blockSize = 480);

        /** Runs blocks until the given number of samples has gone by, with silent input; keeps
            the first output channel. */
        void run (int numSamples);

        /** Lets queued messages (change broadcasts, timers) through. */
        static void pump (int milliseconds = 30);

        /** Loads the generated sine SoundFont into every synthesiser of the edit. */
        void useTinySoundFont (daw::Edit& edit);

        /** A folder of this test's own for the files it writes, deleted with the fixture. */
        juce::File scratchFolder();

        std::unique_ptr<CountingFacade> facade;
        daw::TestAudioIODevice* device = nullptr;
        std::vector<float> output;

    private:
        juce::TemporaryFile scratch;
    };

    /** Names of the edit's audio tracks, top to bottom. */
    juce::StringArray trackNames (const daw::Edit&);
}
