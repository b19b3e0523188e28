#pragma once

#include "DeviceTestSupport.h"
#include "support/TestFolder.h"

#include "daw/daw.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/InputDeviceInstance.h"
#include "daw/playback/TransportControl.h"
#include "daw/playback/WaveInputDeviceInstance.h"

namespace devicetests
{
    /** Keeps every warning the engine shows. */
    struct RecordingUIBehaviour : public daw::UIBehaviour
    {
        void showWarningMessage (const juce::String& m) override   { warnings.add (m); }
        void showInfoMessage (const juce::String& m) override      { infos.add (m); }
        juce::StringArray warnings, infos;
    };

    /** Sounds 0.5 on every output sample while any note is on; notes the sample of the first
        note-on it hears. */
    class NoteLevelPlugin : public daw::Plugin
    {
    public:
        explicit NoteLevelPlugin (const daw::PluginCreationInfo& info) : daw::Plugin (info) {}

        juce::String getName() const override          { return "Note level"; }
        juce::String getPluginType() override           { return "noteLevel"; }
        bool isSynth() override                         { return true; }
        bool takesMidiInput() override                  { return true; }
        void initialise (const daw::PluginInitialisationInfo&) override {}
        void deinitialise() override {}
        void applyToBuffer (const daw::PluginRenderContext&) override;

        std::atomic<int> notesOn { 0 };
    };

    /** An engine with the test device open, and one edit whose file lies in a fresh folder. */
    struct LiveEditFixture : public ::testing::Test
    {
        LiveEditFixture();
        ~LiveEditFixture() override;

        void openDevice (int numInputs, double sampleRate = 48000.0, int blockSize = 480);

        /** Runs blocks until the given number of samples has gone by, feeding every input channel
            with inputValue (edit sample of the block start + offset) while the play head plays, and
            silence otherwise. Collects the first output channel. */
        void run (int numSamples, std::function<float (juce::int64)> inputValue = {});

        /** As run, with a value per input channel (channel, edit sample). */
        void runChannels (int numSamples, std::function<float (int, juce::int64)> inputValue);

        daw::AudioTrack& track (int index);
        daw::TransportControl& transport()     { return edit->getTransport(); }
        daw::EditPlaybackContext* context()    { return edit->getCurrentPlaybackContext(); }

        RecordingUIBehaviour* ui = nullptr;
        std::unique_ptr<daw::Engine> engine;
        std::unique_ptr<daw::Edit> edit;
        daw::TestAudioIODevice* device = nullptr;
        tembrel::test::TestFolder scratch { "devicetests" };
        juce::File folder { scratch.get() };
        juce::AudioBuffer<float> lastOutput;
        std::vector<float> output;
    };
}
