/*
 * Starts, stops and positions the song and listener edits, running each request on the message
 * thread through callOnMessageThread. Starting one edit first releases the other's playback
 * context. Any stop, of playback or recording, makes both edits reapply their wanted state. Play
 * requests stop a playing transport before starting it again.
 */
#include "engine/Tembrel.h"
#include "engine/MessageThreadCall.h"
#include "engine/TimeConversion.h"
#include "protocol/ErrorCodes.h"

#include "daw/daw.h"

namespace
{
    // Every stop before a start: recordings discarded, devices cleared, MMC stop allowed.
    void stopBeforeStart (daw::TransportControl& transport)
    {
        if (transport.isPlaying())
            transport.stop (daw::TransportControl::discardRecordingsClearDevices);
    }

    /** Plays a range of the edit, in protocol time: looping repeats it from where the transport
        stands (or its start), otherwise it plays once and the position goes back. */
    void playRange (EditWrapper& edit, const Position& start, const Position& end, bool loop)
    {
        auto& transport = edit.getTransport();
        stopBeforeStart (transport);

        // Protocol positions become edit seconds, which include the lead-in; setPlaybackPosition
        // logs the difference back.
        const double s = toEditSeconds (start, edit);
        const double e = toEditSeconds (end, edit);

        if (loop)
        {
            transport.setLoopRange (daw::TimeRange::between (s, e));
            transport.looping = true;
            transport.play (false);
        }
        else
        {
            // Looping is cleared so a loop left on by an earlier request can't repeat a single
            // pass.
            transport.looping = false;
            transport.playSectionAndReset (daw::TimeRange::between (s, e));
        }
    }

    // Whichever edit stopped, both go back to what they are wanted to be.
    void reapplyWantedStates (EditWrapper* song, EditWrapper* listener)
    {
        if (song != nullptr)
            song->reapplyWantedState();

        if (listener != nullptr)
            listener->reapplyWantedState();
    }

    void stopIfBusy (daw::TransportControl& transport, bool discardRecordings)
    {
        // An idle transport is left alone, so a stop request never touches an edit that is doing
        // nothing.
        if (transport.isPlaying() || transport.isRecording())
        {
            daw::TransportControl::StopOptions options;
            options.discardRecordings = discardRecordings;
            transport.stop (options);
        }
    }
}

void Tembrel::playTestSound()
{
    // The device may be closed or replaced on the message thread, so the tone is started there.
    callOnMessageThread ([this] { engine->getDeviceManager().playTestSound(); });
}

void Tembrel::listenerPlay (const Position& start, const Position& end, bool loop)
{
    callOnMessageThread ([this, start, end, loop]
    {
        juce::Logger::writeToLog ("listenerPlay from " + juce::String (start.toString()));

        // The song's playback context is let go before the listener starts playing.
        if (songEdit != nullptr)
            songEdit->releasePlaybackContext();

        if (listenerEdit != nullptr)
            playRange (*listenerEdit, start, end, loop);
    });
}

void Tembrel::listenerPlay()
{
    callOnMessageThread ([this]
    {
        if (songEdit != nullptr)
            songEdit->releasePlaybackContext();

        if (listenerEdit == nullptr)
            return;

        // Off and on again: an idle listener starts on a freshly built graph.
        listenerEdit->setWantedActive (false);
        listenerEdit->setWantedActive (true);

        auto& transport = listenerEdit->getTransport();
        // play(false) then resumes from the current position, which setPlaybackPosition may have
        // set.
        stopBeforeStart (transport);
        transport.play (false);
    });
}

bool Tembrel::isListenerPlaying()
{
    // Read from the edit's atomic flag, so it answers without waiting for the message thread.
    return listenerEdit != nullptr && listenerEdit->playing.load();
}

juce::Result Tembrel::songPlay (const Position& start, const Position& end, bool loop)
{
    return callOnMessageThread ([this, start, end, loop]
    {
        // A render holds the song's transport, so starting playback then is refused with
        // bounceRunning.
        if (isSongBeingBounced())
            return errorResult (ErrorCode::bounceRunning);

        juce::Logger::writeToLog ("songPlay " + juce::String (start.toString()) + " -> " + juce::String (end.toString()));

        if (listenerEdit != nullptr)
            listenerEdit->releasePlaybackContext();

        if (songEdit != nullptr)
            playRange (*songEdit, start, end, loop);

        return juce::Result::ok();
    });
}

juce::Result Tembrel::songPlay()
{
    return callOnMessageThread ([this]
    {
        if (isSongBeingBounced())
            return errorResult (ErrorCode::bounceRunning);

        if (listenerEdit != nullptr)
            listenerEdit->releasePlaybackContext();

        // With no song edit there is nothing to play, and the request still succeeds.
        if (songEdit == nullptr)
            return juce::Result::ok();

        auto& transport = songEdit->getTransport();
        stopBeforeStart (transport);
        transport.play (false);
        return juce::Result::ok();
    });
}

bool Tembrel::isSongPlaying()
{
    return songEdit != nullptr && songEdit->playing.load();
}

void Tembrel::stopPlayback (bool discardRecordings)
{
    callOnMessageThread ([this, discardRecordings]
    {
        // Both edits are stopped, each only if it is playing or recording, with the same choice
        // about keeping recordings.
        if (listenerEdit != nullptr)
            stopIfBusy (listenerEdit->getTransport(), discardRecordings);

        if (songEdit != nullptr)
            stopIfBusy (songEdit->getTransport(), discardRecordings);
    });
}

void Tembrel::setPlaybackPosition (ContextId context, const Position& position)
{
    callOnMessageThread ([this, context, position]
    {
        auto* edit = getEdit (context);

        // An unknown context leaves every position unchanged.
        if (edit == nullptr)
            return;

        const double editSeconds = toEditSeconds (position, *edit);
        juce::Logger::writeToLog ("setPlaybackPosition " + juce::String (position.toString()) + " = " + juce::String (editSeconds - leadInSeconds));
        edit->getTransport().position = editSeconds;
    });
}

double Tembrel::getPosition (ContextId context)
{
    return callOnMessageThread ([this, context]
    {
        auto* edit = getEdit (context);

        // -1 means no position: there is no such edit, or the edit has no playback context.
        if (edit == nullptr)
            return -1.0;

        auto* playbackContext = edit->getCurrentPlaybackContext();

        if (playbackContext == nullptr)
            return -1.0;

        // Before a device has prepared the context the play head counts at a nominal rate.
        return playbackContext->samplesToSeconds (playbackContext->getNodePlayHead()->getPosition());
    });
}

void Tembrel::pauseContext (ContextId context)
{
    callOnMessageThread ([this, context]
    {
        // Pausing clears the edit's wanted-active flag, which the stop handlers below reapply
        // after every stop.
        if (auto* edit = getEdit (context))
            edit->setWantedActive (false);
    });
}

void Tembrel::resumeContext (ContextId context)
{
    callOnMessageThread ([this, context]
    {
        if (auto* edit = getEdit (context))
            edit->setWantedActive (true);
    });
}

void Tembrel::followInputLevel (int intervalMs)
{
    // Zero or a negative interval stops the input-level timer; any other value starts it at that
    // period.
    if (intervalMs <= 0)
        stopTimer (inputLevelTimerId);
    else
        startTimer (inputLevelTimerId, intervalMs);
}

//==============================================================================
void Tembrel::handlePlaybackStarted (EditWrapper&)
{
}

void Tembrel::handlePlaybackStopped (EditWrapper&)
{
    // The stopped edit may have had the other's playback context released by a play request;
    // reapplying both restores each as it is wanted.
    reapplyWantedStates (songEdit.get(), listenerEdit.get());
}

void Tembrel::handleRecordingStarted (EditWrapper&)
{
}

void Tembrel::handleRecordingStopped (EditWrapper&)
{
    // The end of a recording is handled like the end of playback.
    reapplyWantedStates (songEdit.get(), listenerEdit.get());
}
