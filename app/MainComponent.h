#pragma once

#include "app/PublishEndpoint.h"
#include "engine/Tembrel.h"
#include "app/views/EditComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <zmq.hpp>

#include <memory>
#include <string>

class ResponderThread;

/** The main window's content and the concrete engine facade. It owns the ZeroMQ context, the
    publish socket on which every notification goes out, and the responder thread that serves
    requests; it overrides the facade's window, publishing, context and event operations to
    publish notifications and keep its buttons and context labels current.

    The publish endpoint is a base ahead of the facade, so its port is bound before the engine is
    built and the subscribers' settling pause overlaps the engine's start-up. */
class MainComponent : public juce::Component,
                      private PublishEndpoint,
                      public Tembrel
{
public:
    static constexpr int publishPort = 5561;
    static constexpr int requestPort = 5562;

    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    juce::Result updateSongTrack (TrackId track, const RequestValue& settings) override;
    void setMasterTuning (float hz) override;
    void pauseContext (ContextId context) override;
    void resumeContext (ContextId context) override;
    void publishRequest (const RequestValue& request) override;
    void quitApplication() override;
    void bringWindowToFront() override;
    void hideWindow() override;
    void showSettings() override;
    bool updateAudioDeviceList (bool force) override;
    bool updateMidiDeviceList (bool force) override;
    void handlePlaybackStarted (EditWrapper& edit) override;
    void handlePlaybackStopped (EditWrapper& edit) override;
    void handleRecordingStarted (EditWrapper& edit) override;
    void handleRecordingStopped (EditWrapper& edit) override;

    /** Publishes every message as the "midi" notification after the facade's own handling; runs
        on a MIDI input thread for devices and on the message thread for injected messages. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** Timer 0 publishes the full "time", timer 2 "inputLevel", after the facade's own handling. */
    void timerCallback (int timerId) override;

    /** Shows each context's status in its label; may be called from any thread. */
    void playbackContextChanged() override;

    /** Sends one notification; safe from any thread. The text is built before the lock is taken. */
    bool publishText (const std::string& text, bool dontBlock = false);

private:
    void addChildren();
    void layOutSongView();
    void rewind();
    void stopPlaying();
    void publishTime();
    void publishInputLevel();

    std::unique_ptr<ResponderThread> responder;
    juce::CriticalSection publishLock;

    juce::TextButton debugButton { "Debug" };
    juce::TextButton pluginsButton { "Plugins" };
    juce::TextButton settingsButton { "Settings" };
    juce::TextButton loadClipButton { "Load Clip" };
    juce::TextButton rewindButton { "Rewind" };
    juce::TextButton playButton { "Play" };
    juce::TextButton renderButton { "Render" };
    juce::Label songLabel { "Song", "Song" };
    juce::Label listenerLabel { "Listener", "Listener" };
    juce::Viewport viewport;
    std::unique_ptr<EditComponent> songView;
    std::unique_ptr<EditComponent> listenerView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
