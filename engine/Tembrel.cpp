#include "engine/Tembrel.h"
#include "engine/DataFolder.h"
#include "engine/TembrelEngineBehaviour.h"
#include "engine/synth/SoundfontSynth.h"

#include "daw/daw.h"

Tembrel::Tembrel (daw::UIBehaviour* uiBehaviour)
{
    engine = std::make_unique<daw::Engine> ("Tembrel",
                                            std::unique_ptr<daw::UIBehaviour> (uiBehaviour),
                                            std::make_unique<TembrelEngineBehaviour>());
    selectionManager = std::make_unique<daw::SelectionManager> (*engine);

    engine->getPluginManager().createBuiltInType<daw::SoundfontSynth>();

    // The external plugins found by a scan (and those it refused) are known again after a restart.
    engine->getPropertyStorage().setStorageFolder (getTembrelDataFolder());
    engine->getPluginManager().restoreKnownPluginList();

    // Bounces note their temporary files here while they run; the files of bounces that a process
    // ended in the middle of (a crash, a kill) are removed now.
    const auto unfinishedRenders = getTembrelDataFolder().getChildFile ("renders");
    engine->setUnfinishedRenderFolder (unfinishedRenders);

    for (const auto& file : daw::removeUnfinishedRenders (unfinishedRenders))
        juce::Logger::writeToLog ("Removed the temporary file of an unfinished bounce: " + file.getFullPathName());

    auto& audioDevices = getAudioDeviceManager();
    audioDevices.addMidiInputDeviceCallback ({}, this);
    inputLevelMeter = audioDevices.getInputLevelGetter();
    engine->getDeviceManager().deviceManager.openDefaultDevices (4, 2);

    deviceLists.readHostNames (audioDevices);

    audioDevices.addChangeListener (this);

    auto& devices = engine->getDeviceManager();
    devices.createVirtualMidiDevice ("Virtual");

    for (int i = 0; i < devices.getNumMidiInDevices(); ++i)
    {
        if (auto* device = devices.getMidiInDevice (i);
            device != nullptr && device->getDeviceType() == daw::InputDevice::virtualMidiDevice)
        {
            virtualMidiInput = dynamic_cast<daw::VirtualMidiInputDevice*> (device);
            break;
        }
    }

    // The listener edit creates the data folder that the song file lives in.
    createListenerEdit();
    buildSongEdit (getTembrelDataFolder().getChildFile ("song"));

    // Still inside the constructor, so these are the facade's own forms: nothing is published.
    updateMidiDeviceList (true);
    updateAudioDeviceList (true);

    // SoundFonts read in the background since the start of the program are taken up now, so no
    // request can reach a synthesiser still without its file.
    daw::SoundfontSynth::finishLoadsWaitingForPreload();

    startTimer (timeTimerId, 500);
    startTimer (midiDeviceTimerId, 1000);
    watchAudioDeviceLoss();
}

Tembrel::Tembrel() : Tembrel (nullptr)
{
}

Tembrel::~Tembrel()
{
    stopTimer (timeTimerId);
    stopTimer (midiDeviceTimerId);
    stopTimer (inputLevelTimerId);
    stopWatchingAudioDeviceLoss();

    deviceLists.clearMidi();

    keyboardState.removeListener (this);

    if (songEdit != nullptr)
        songEdit->getTransport().removeListener (this);

    if (listenerEdit != nullptr)
        listenerEdit->getTransport().removeListener (this);

    auto& audioDevices = getAudioDeviceManager();
    audioDevices.removeMidiInputDeviceCallback ({}, this);

    // The device manager outlives this object only by moments, but a broadcast already queued
    // must not reach a half-destroyed facade.
    audioDevices.removeChangeListener (this);

    if (songEdit != nullptr)
        songEdit->getTransport().removeChangeListener (this);

    if (listenerEdit != nullptr)
        listenerEdit->getTransport().removeChangeListener (this);

    inputLevelMeter = nullptr;

    engine->getTemporaryFileManager().getTempDirectory().deleteRecursively();

    // Edits go before the selection manager and the engine that they refer to.
    listenerEdit.reset();
    songEdit.reset();
    selectionManager.reset();
    engine.reset();
}

juce::AudioDeviceManager& Tembrel::getAudioDeviceManager() const
{
    return engine->getDeviceManager().deviceManager;
}


//==============================================================================
void Tembrel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto transportChange = [this] (EditWrapper& edit, const char* name)
    {
        juce::Logger::writeToLog (juce::String (">>> changeListenerCallback (") + name + " transport)");
        applyTransportEdges (edit);
        juce::Logger::writeToLog (juce::String ("<<< changeListenerCallback (") + name + " transport)");
    };

    if (listenerEdit != nullptr && source == &listenerEdit->getTransport())
    {
        transportChange (*listenerEdit, "listener");
    }
    else if (songEdit != nullptr && source == &songEdit->getTransport())
    {
        transportChange (*songEdit, "song");
    }
    else if (source == &getAudioDeviceManager())
    {
        juce::Logger::writeToLog (">>> changeListenerCallback (deviceManager)");
        engine->getDeviceManager().getDeviceLossWatch().checkNow();
        updateAudioDeviceList (forceAudioListUpdate);
        forceAudioListUpdate = false;
        updateMidiInputs();
        engine->getDeviceManager().saveSettings();
        juce::Logger::writeToLog ("<<< changeListenerCallback (deviceManager)");
    }
    else
    {
        juce::Logger::writeToLog ("changeListenerCallback");
    }
}

void Tembrel::applyTransportEdges (EditWrapper& edit)
{
    auto& transport = edit.getTransport();
    const bool rec = transport.isRecording();
    const bool play = transport.isPlaying();

    // A recording edge hides a playing edge of the same broadcast; the next broadcast shows it.
    if (rec && ! edit.recording)
    {
        edit.recording = true;
        handleRecordingStarted (edit);
        return;
    }

    if (! rec && edit.recording)
    {
        edit.recording = false;
        handleRecordingStopped (edit);
        return;
    }

    if (play && ! edit.playing)
    {
        edit.playing = true;
        handlePlaybackStarted (edit);
    }
    else if (! play && edit.playing)
    {
        edit.playing = false;
        handlePlaybackStopped (edit);
    }
}

void Tembrel::timerCallback (int timerId)
{
    if (timerId == midiDeviceTimerId)
        updateMidiDeviceList (false);
}

//==============================================================================
void Tembrel::publishRequest (const RequestValue&) {}
void Tembrel::quitApplication() {}
void Tembrel::bringWindowToFront() {}
void Tembrel::hideWindow() {}
void Tembrel::showSettings() {}
