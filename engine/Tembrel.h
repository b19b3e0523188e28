#pragma once

#include "engine/EditWrapper.h"
#include "engine/EngineTypes.h"
#include "engine/Position.h"
#include "engine/devices/DeviceLists.h"

#include "daw/daw.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <string>

class RequestValue;

/** The engine facade: owns the multitrack engine, its selection manager and the two edits (song
    and listener), keeps the engine's view of the audio and MIDI devices, and offers every engine
    operation as a virtual function.

    The control server calls the operations through a Tembrel pointer from its own thread; the main
    component derives from this class and overrides some of them to publish notifications and to
    drive the window. Operations that touch an edit, a transport or a device run their work on the
    message thread while the caller waits (callOnMessageThread, engine/MessageThreadCall.h); the
    few that only read a flag, write the device lists, store a value or start a timer run where
    they are called. Operations marked "message thread" are only ever called there.

    The virtual operations stand in a fixed order; keep it when adding to the class. */
class Tembrel : public juce::ChangeListener,
                public juce::MidiInputCallback,
                public juce::MidiKeyboardState::Listener,
                public juce::MultiTimer,
                public daw::TransportControl::Listener
{
public:
    /** Builds the whole engine on the message thread. Takes ownership of the UI behaviour (null
        means the engine's default one). While the constructor runs, the facade's own forms of its
        operations run, so construction publishes nothing. */
    explicit Tembrel (daw::UIBehaviour* uiBehaviour);
    Tembrel();

    ~Tembrel() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    // Transport and recording
    virtual void playTestSound();
    virtual void listenerPlay (const Position& start, const Position& end, bool loop);
    virtual void listenerPlay();
    virtual std::string listenerRecord (const Position& preroll);
    virtual std::string songRecordMidi (TrackId track, const Position& start, const Position& end, const Position& preroll);
    virtual bool isListenerPlaying();
    /** Both refuse with bounceRunning while the song is being bounced, changing nothing. */
    virtual juce::Result songPlay (const Position& start, const Position& end, bool loop);
    virtual juce::Result songPlay();
    virtual bool isSongPlaying();
    virtual void stopPlayback (bool discardRecordings);
    virtual void setPlaybackPosition (ContextId context, const Position& position);
    /** Raw edit time of the context's play head in seconds; -1 when the context has no playback
        context (or does not exist). */
    virtual double getPosition (ContextId context);

    //==============================================================================
    // Audio host and devices
    virtual juce::Result setAudioHost (const juce::String& host);
    virtual std::string getDevicesJson (bool includeAudio, bool includeMidi);
    /** The whole reply: ok, or noAudioHost, noSuchDevice with the name, or couldNotOpenDevice
        with the audio system's message. */
    virtual std::string setDevices (const juce::String* audioInput, const juce::String* audioOutput,
                                    const juce::String* midiInput, const juce::String* midiPlayback,
                                    bool allMidiInputs);
    virtual void restartAudio();
    virtual std::string getAudioSettings();
    virtual void setAudioSettings (const RequestValue& request);

    //==============================================================================
    // Clips
    virtual bool clearListenerClips();
    virtual bool clearSongClips (TrackId track);
    virtual bool insertListenerClip (TrackKind kind, const juce::File& audioFile, std::string name, double position);
    virtual bool insertListenerClip (TrackKind kind, const juce::MidiFile& midiFile, std::string name, double position);
    virtual bool insertListenerClip (TrackKind kind, juce::MidiMessageSequence& sequence, std::string name, double position);
    virtual bool insertListenerClip (TrackKind kind, const juce::ValueTree& clipState, std::string name, double position, double length);
    virtual juce::Result insertSongClip (TrackId track, const juce::File& audioFile, std::string name, double position);
    virtual juce::Result insertSongClip (TrackId track, const juce::ValueTree& clipState, std::string name, double position, double length);
    virtual juce::Result insertSongClip (TrackId track, juce::MidiMessageSequence& sequence, std::string name, double position, bool deleteExistingClips);

    //==============================================================================
    // Tempo, track settings, inputs, MIDI
    virtual juce::Result updateSongTrack (TrackId track, const RequestValue& settings);
    virtual bool setSongTempo (const juce::ValueTree& tempoSequence);
    virtual bool setListenerTempo (double bpm);
    virtual bool setListenerInput (int channel);
    virtual void setMasterTuning (float hz);
    virtual void injectMidi (const juce::Array<juce::MidiMessage>& messages, bool publish);
    virtual void injectMidi (const juce::MidiMessage& message, bool publish);

    //==============================================================================
    // Contexts and input level
    virtual void pauseContext (ContextId context);
    virtual void resumeContext (ContextId context);
    virtual void followInputLevel (int intervalMs);

    //==============================================================================
    // Rendering
    virtual void bounceToDisk();
    virtual bool renderSong (const juce::File& file);
    virtual juce::Result bounce (const juce::File& file);
    virtual void dumpSongTracks();

    //==============================================================================
    // Window and publishing: nothing here; the main component does them.
    virtual void publishRequest (const RequestValue& request);
    virtual void quitApplication();
    virtual void bringWindowToFront();
    virtual void hideWindow();
    virtual void showSettings();

    //==============================================================================
    // Message-thread operations
    virtual void resetListenerAudioTrackInputs();
    virtual void createListenerEdit();
    virtual bool updateAudioDeviceList (bool force);
    virtual bool updateMidiDeviceList (bool force);
    virtual void handlePlaybackStarted (EditWrapper& edit);
    virtual void handlePlaybackStopped (EditWrapper& edit);
    virtual void handleRecordingStarted (EditWrapper& edit);
    virtual void handleRecordingStopped (EditWrapper& edit);
    virtual void updateMidiInputs();
    virtual EditWrapper* getEdit (ContextId context);
    virtual daw::AudioTrack* getClickTrack();
    virtual daw::AudioTrack* getSynthTrack (int index);
    virtual daw::AudioTrack* getAudioTrack (int index);
    virtual daw::AudioTrack* getTrackById (TrackId track);
    virtual daw::AudioTrack* getBackingTrack (int index);
    virtual daw::AudioTrack* getMidiTrack (int index);
    virtual daw::AudioTrack* getListenerTrack (TrackKind kind);
    virtual void routeMidiTracksToSynths();
    virtual void applyMidiChannelsToClips();

    //==============================================================================
    /** Every message of every enabled MIDI input, and the echoes of injected messages (source
        null): fed to the keyboard state and logged as the "midi" notification text. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    /** Timer 1 refreshes the MIDI device lists; timers 0 (time) and 2 (input level) are the main
        component's. */
    void timerCallback (int timerId) override;

    //==============================================================================
    /** The "midi" notification text of one message: its time stamp, the source device ("virtual"
        for null), the packed message and its bytes. */
    static std::string midiMessageText (const juce::MidiInput* source, const juce::MidiMessage& message);

    /** Timer ids. */
    static constexpr int timeTimerId = 0;
    static constexpr int midiDeviceTimerId = 1;
    static constexpr int inputLevelTimerId = 2;

    daw::Engine& getEngine() const noexcept                     { return *engine; }
    daw::SelectionManager& getSelectionManager() const noexcept { return *selectionManager; }
    juce::AudioDeviceManager& getAudioDeviceManager() const;

protected:
    std::unique_ptr<daw::Engine> engine;
    std::unique_ptr<daw::SelectionManager> selectionManager;
    std::unique_ptr<EditWrapper> songEdit;
    std::unique_ptr<EditWrapper> listenerEdit;
    juce::CriticalSection songLock;
    juce::CriticalSection listenerLock;
    daw::VirtualMidiInputDevice* virtualMidiInput = nullptr;
    juce::MidiKeyboardState keyboardState;
    juce::AudioDeviceManager::LevelMeter::Ptr inputLevelMeter;
    DeviceLists deviceLists;                    // the device lists and their lock
    const int numSynthTracks = 2;
    const int numAudioTracks = 4;
    const int numBackingTracks = 3;
    int listenerInputChannel = 0;
    bool forceAudioListUpdate = true;


private:
    void buildSongEdit (const juce::File& songFile);
    void applyTransportEdges (EditWrapper& edit);
    daw::AudioTrack* getSongTrack (int index) const;
    daw::AudioTrack* getTrackInGroup (int first, int count, int index) const;
    int getFirstBackingTrackIndex() const noexcept      { return 1 + numSynthTracks + numAudioTracks; }
    void insertSynth (daw::AudioTrack& track, EditWrapper& edit, bool drums);
    void deliverToVirtualInput (const juce::MidiMessage* messages, int numMessages);

    /** Whether a bounce renders the song now (its transport is held for the render meanwhile, see
        daw::TransportControl::holdForRender). Message thread. */
    bool isSongBeingBounced() const;

    // Audio device changes (TembrelAudioSetup.cpp), message thread.
    void stopForAudioDeviceChange();
    juce::String applyAudioDeviceSetup (const juce::AudioDeviceManager::AudioDeviceSetup& setup);
    void watchAudioDeviceLoss();
    void stopWatchingAudioDeviceLoss();

    JUCE_DECLARE_NON_COPYABLE (Tembrel)
};
