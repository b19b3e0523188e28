/*
 * Extends the facade's engine operations and event handlers so each change also goes out as a
 * notification and the window stays current. Each override calls the Tembrel base first and then
 * publishes through publishText, which takes its own lock and may be called from any thread.
 * Changes to components from callers off the message thread are handed to callOnMessageThread. The
 * timer callback picks publishTime or publishInputLevel by timer id.
 */
#include "app/MainComponent.h"
#include "protocol/Notifications.h"
#include "engine/EngineClock.h"
#include "engine/clips/ClipLookup.h"
#include "engine/clips/ClipNotes.h"
#include "engine/MessageThreadCall.h"
#include "protocol/RequestValue.h"

#include "daw/daw.h"

juce::Result MainComponent::updateSongTrack (TrackId track, const RequestValue& settings)
{
    auto result = Tembrel::updateSongTrack (track, settings);

    // A new colour shows in the song view; nothing else of the settings is drawn there.
    if (settings["color"].isString())
        callOnMessageThread ([this]
        {
            if (songView != nullptr)
                songView->repaint();
        });

    return result;
}

// The tuning is accepted and ignored: it is neither passed to the base nor published.
void MainComponent::setMasterTuning (float)
{
}

void MainComponent::pauseContext (ContextId context)
{
    Tembrel::pauseContext (context);
    // The base changes the context's state first, so the labels read its new status.
    playbackContextChanged();
}

void MainComponent::resumeContext (ContextId context)
{
    Tembrel::resumeContext (context);
    playbackContextChanged();
}

//==============================================================================
bool MainComponent::updateAudioDeviceList (bool force)
{
    const auto changed = Tembrel::updateAudioDeviceList (force);

    // With force set, the current audio list is published even when the base reports no change;
    // the return value still reports only a real change.
    if (changed || force)
    {
        juce::Logger::writeToLog ("updateAudioDeviceList Audio device list is changed, so publishing it...");
        publishText (audioStatusChangeNotification (getDevicesJson (DevicesJsonParts::audio, DevicesJsonParts::noMidi)));
    }

    return changed;
}

bool MainComponent::updateMidiDeviceList (bool force)
{
    const auto changed = Tembrel::updateMidiDeviceList (force);

    if (changed || force)
    {
        // Inputs are updated before publishing, in the same changed-or-forced case as the audio
        // list.
        updateMidiInputs();
        juce::Logger::writeToLog ("MIDI device list changed");
        publishText (midiStatusChangeNotification (getDevicesJson (DevicesJsonParts::noAudio, DevicesJsonParts::midi)));
    }

    return changed;
}

//==============================================================================
void MainComponent::handlePlaybackStarted (EditWrapper& edit)
{
    Tembrel::handlePlaybackStarted (edit);

    // Positions are reported without the lead-in: with leadInSeconds of 1, a transport started at
    // 3 s reports 2 s.
    const auto pos = edit.getTransport().getTimeWhenStarted() - leadInSeconds;
    publishText (shortTimeNotification (engineClockSeconds(), pos));
    publishText (playbackStartedNotification (edit.name, pos));
    playButton.setButtonText ("Stop");
}

void MainComponent::handlePlaybackStopped (EditWrapper& edit)
{
    Tembrel::handlePlaybackStopped (edit);

    publishText (playbackStoppedNotification (edit.name));
    playButton.setButtonText ("Play");
}

void MainComponent::handleRecordingStarted (EditWrapper& edit)
{
    Tembrel::handleRecordingStarted (edit);

    // Unlike playback, a recording reports where it started in edit time.
    publishText (recordingStartedNotification (edit.name, edit.getTransport().getTimeWhenStarted()));
}

void MainComponent::handleRecordingStopped (EditWrapper& edit)
{
    Tembrel::handleRecordingStopped (edit);

    const auto recording = edit.lastRecording;

    // With no recorded track, only recordingStopped goes out and no midiClip notification is sent.
    if (recording.track != nullptr)
    {
        juce::Logger::writeToLog ("track: " + recording.track->getName());
        juce::Logger::writeToLog ("getting clip at " + juce::String (recording.start));

        // With a start of 4 s and a transport start of 6 s, nothing is found at 4 s, so the lookup
        // below tries again at 6 s.
        auto* clip = findMidiClipAt (*recording.track, recording.start);

        // A MIDI take starts where the transport started; with a pre-roll that is after the start
        // of the punch range, so the clip is looked for there as well.
        if (clip == nullptr && recording.transportStart > recording.start)
            clip = findMidiClipAt (*recording.track, recording.transportStart);

        juce::Logger::writeToLog ("Clip: " + (clip != nullptr ? clip->getName() : juce::String ("NULL")));

        // The clip's notes are published before recordingStopped.
        if (clip != nullptr)
            publishText (midiClipNotification (clipNotesOf (clip->getSequence())));
    }

    publishText (recordingStoppedNotification (edit.name));
}

//==============================================================================
void MainComponent::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    // The base runs first, on whichever thread delivered the message.
    Tembrel::handleIncomingMidiMessage (source, message);
    publishText (midiMessageText (source, message));
}

void MainComponent::timerCallback (int timerId)
{
    Tembrel::timerCallback (timerId);

    if (timerId == timeTimerId)
        publishTime();
    else if (timerId == inputLevelTimerId)
        publishInputLevel();
}

void MainComponent::publishTime()
{
    // No time is published until both edits exist.
    if (songEdit == nullptr || listenerEdit == nullptr)
        return;

    auto& song = songEdit->getTransport();
    const auto songPos = song.getCurrentPosition().inSeconds() - leadInSeconds;
    const auto listenerPos = listenerEdit->getTransport().getCurrentPosition().inSeconds() - leadInSeconds;
    // The headline position follows the song while it plays and the listener otherwise; both
    // positions are sent as well, each minus the lead-in.
    const auto pos = song.isPlaying() ? songPos : listenerPos;

    publishText (fullTimeNotification (engineClockSeconds(), pos, songPos, listenerPos));
}

void MainComponent::publishInputLevel()
{
    // With no wave input there is nothing to follow, so the level reads 0 whatever the meter holds.
    const auto numInputs = getEngine().getDeviceManager().getNumWaveInDevices();
    // The meter's level is multiplied by the number of wave inputs: 0.25 with two inputs publishes
    // 0.5. A null meter gives 0.
    const auto level = inputLevelMeter != nullptr ? inputLevelMeter->getCurrentLevel() * numInputs : 0.0;

    publishText (inputLevelNotification (level));
}
