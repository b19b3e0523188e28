/*
 * Drives playback and recording of an edit from the message thread. The play position, loop flag,
 * loop points and play-in-stop flag are kept as properties of the edit's TRANSPORT node. Writes to
 * position from outside come back through valueTreePropertyChanged, which clamps them and moves
 * the play head; the transport's own updates go through setPositionQuietly so they are not taken
 * as jumps. play and record allocate an EditPlaybackContext on demand, and startPlayHead hands the
 * range to its PlayHead in samples. A 50 Hz timer copies the head's position back and stops the
 * transport once the head stops by itself.
 */
#include "daw/playback/TransportControl.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/InputDeviceInstance.h"
#include "daw/engine/Engine.h"
#include "daw/model/Edit.h"

namespace daw
{

namespace
{
    const juce::Identifier positionId ("position");
    const juce::Identifier loopingId ("looping");
    const juce::Identifier endToEndId ("endToEnd");

    constexpr double maxEnd = maximumEditLengthSeconds;
    constexpr double minimumLoopLengthToPlay = 0.01;
    constexpr double minimumLoopLengthToRecord = 2.0;
}

TransportControl::TransportControl (Edit& e)
    : edit (e), state (e.state.getOrCreateChildWithName ("TRANSPORT", nullptr))
{
    position.referTo (state, positionId, nullptr, 0.0);
    looping.referTo (state, loopingId, nullptr, false);
    loopPoint1.referTo (state, "loopPoint1", nullptr, 0.0);
    loopPoint2.referTo (state, "loopPoint2", nullptr, 0.0);
    // Play-in-stop defaults to on; with it the context stays allocated while stopped.
    playInStopEnabled.referTo (state, endToEndId, nullptr, true);
    state.addListener (this);
}

TransportControl::~TransportControl()
{
    state.removeListener (this);
    stopTimer();

    // The edit is going (the engine quits): a running take is finished and kept on its track.
    if (playbackContext != nullptr && recording)
        finishRecordings (false);

    playbackContext.reset();
}

void TransportControl::addListener (Listener* l)       { listeners.add (l); }
void TransportControl::removeListener (Listener* l)    { listeners.remove (l); }

bool TransportControl::canPlay() const
{
    // Edits opened for other roles, and edits held by holdForRender, never play or record.
    return edit.getEditRole() == Edit::forEditing && ! isHeldForRender();
}

void TransportControl::setPositionQuietly (double seconds)
{
    // The flag makes valueTreePropertyChanged skip this write, so the transport's own updates
    // don't move the play head or stop a recording.
    const juce::ScopedValueSetter<bool> svs (updatingPosition, true);
    position = seconds;
}

TimeRange TransportControl::getLoopRange() const
{
    return TimeRange::between (loopPoint1.get(), loopPoint2.get());
}

void TransportControl::setLoopRange (TimeRange range)
{
    // Both points are kept between 0 and the edit's length plus three quarters of the maximum edit
    // length.
    const double limit = edit.getLength().inSeconds() + 0.75 * maxEnd;
    loopPoint1 = juce::jlimit (0.0, limit, holdToEditLimits (range.start));
    loopPoint2 = juce::jlimit (0.0, limit, holdToEditLimits (range.end));
}

TimePosition TransportControl::getCurrentPosition() const
{
    return TimePosition::fromSeconds (position.get());
}

void TransportControl::setCurrentPosition (double seconds)
{
    // Goes through the tree listener, so the play head follows and a running recording stops.
    position = seconds;
}

void TransportControl::setUserDragging (bool isDragging)
{
    userDragging = isDragging;
}

//==============================================================================
void TransportControl::playbackContextHasChanged()
{
    listeners.call ([] (Listener& l) { l.playbackContextChanged(); });
}

void TransportControl::ensureContextAllocated (bool alwaysReallocate)
{
    if (! canPlay())
        return;

    // A new context starts its play head at the stored position before its renderer is allocated,
    // and listeners are then told of the new context.
    if (playbackContext == nullptr)
    {
        playbackContext = std::make_unique<EditPlaybackContext> (*this);
        playbackContext->getPlayHead().setPosition (playbackContext->secondsToSamples (position.get()));
        playbackContext->allocateRenderer();
        playbackContextHasChanged();
        return;
    }

    // An existing context gets a renderer only when it has none, unless a rebuild is forced.
    if (alwaysReallocate || ! playbackContext->isRendererAllocated())
        playbackContext->allocateRenderer (alwaysReallocate);
}

RecordingStopInfo TransportControl::finishRecordings (bool discard)
{
    auto& ctx = *playbackContext;
    // The head is stopped first so its unlooped position is final when the end time is read.
    ctx.getPlayHead().stop();

    RecordingStopInfo info;
    info.timeWhenStarted = timeWhenStarted;
    info.unloopedEnd = ctx.samplesToSeconds (ctx.getPlayHead().getUnloopedPosition());
    info.looping = looping.get();
    // Punch in/out is never reported while looping.
    info.punchInOut = edit.getRecordingPunchInOut() && ! info.looping;
    info.loopStart = getLoopRange().start;
    info.loopEnd = getLoopRange().end;

    recording = false;

    // Only inputs still recording are stopped, and each gets the same info.
    for (auto* input : ctx.getAllInputs())
        if (input->isRecording())
            input->stopRecording (discard, info);

    return info;
}

void TransportControl::freePlaybackContext()
{
    if (playbackContext == nullptr)
        return;

    // A take still recording is finished and kept first, as a stop would: the inputs that write
    // it go with the context.
    if (recording)
        finishRecordings (false);

    stopTimer();
    playbackContext.reset();
    playing = false;
    recording = false;
    sectionPlaying = false;
    // Change listeners hear of the stop, and Listener objects hear of the context change.
    sendChangeMessage();
    playbackContextHasChanged();
}

void TransportControl::holdForRender()
{
    // Holds are counted, so nested holds need as many releases before canPlay is true again.
    ++renderHolds;

    if (playing || recording)
        stop (keepRecordingsClearDevices);

    // The context is then gone until a later play or record allocates one, which canPlay refuses
    // while a hold remains.
    freePlaybackContext();
}

void TransportControl::releaseRenderHold()
{
    jassert (renderHolds > 0);
    // An unmatched release asserts in debug builds and never takes the count below zero.
    renderHolds = juce::jmax (0, renderHolds - 1);
}

//==============================================================================
void TransportControl::startPlayHead (double start, bool loop)
{
    auto& ctx = *playbackContext;
    const auto loopRange = getLoopRange();
    // A section ends at its own end; otherwise the head runs to the maximum edit length unless
    // looping.
    const auto end = sectionPlaying ? sectionEnd : maxEnd;

    ctx.getPlayHead().play (ctx.secondsToSamples (start), ctx.secondsToSamples (end), loop,
                            ctx.secondsToSamples (loopRange.start), ctx.secondsToSamples (loopRange.end));
    setPositionQuietly (start);
    // The timer polls the head every 20 ms.
    startTimerHz (50);
}

void TransportControl::play (bool)
{
    if (playing || ! canPlay())
        return;

    double start = position.get();

    if (looping.get())
    {
        const auto loop = getLoopRange();

        // Example: with a loop from 10 to 20 s, a start of 5 or 19.95 s moves to 10, and a start
        // of 15 stays.
        if (start < loop.start || start > loop.end - 0.1)
            start = loop.start;

        // Refused: the transport does not start, so nobody hears of a start or a stop.
        if (loop.end < loop.start + minimumLoopLengthToPlay)
        {
            edit.engine.getUIBehaviour().showWarningMessage ("Can't play in loop mode unless the in/out markers are further apart");
            return;
        }

        // While looping, the reported start time is the loop start even when play begins inside
        // the loop.
        timeWhenStarted = loop.start;
    }
    else
    {
        timeWhenStarted = start;
    }

    ensureContextAllocated();

    // ensureContextAllocated gives nothing while canPlay is false.
    if (playbackContext == nullptr)
    {
        playing = false;
        recording = false;
        return;
    }

    // The position before any loop adjustment is kept, so a stop can return to it.
    positionAtPlay = position.get();
    // The renderer is cued for the start before the head moves, so wave clips are read from there.
    playbackContext->ensureRendererCuedFor (start);
    startPlayHead (start, looping.get());
    playing = true;
    sendChangeMessage();
}

void TransportControl::playSectionAndReset (TimeRange range)
{
    if (playing || ! canPlay())
        return;

    // The loop flag and position are saved for finishSection to put back.
    loopingBeforeSection = looping.get();
    positionBeforeSection = position.get();
    // Looping is turned off so the head stops at the section's end.
    looping = false;
    setPositionQuietly (holdToEditLimits (range.start));

    // The play head ends the section by itself, exactly at its end.
    sectionPlaying = true;
    sectionEnd = holdToEditLimits (range.end);

    play (false);

    // If play was refused, the saved state is restored at once, because no stop will follow.
    if (! playing || playbackContext == nullptr)
        finishSection();
}

void TransportControl::finishSection()
{
    // Acts only after playSectionAndReset, so ordinary stops leave the position alone.
    if (! sectionPlaying)
        return;

    sectionPlaying = false;

    if (loopingBeforeSection)
        looping = true;

    setPositionQuietly (positionBeforeSection);

    // The tree write above was quiet, so the head is moved directly.
    if (playbackContext != nullptr)
        playbackContext->getPlayHead().setPosition (playbackContext->secondsToSamples (positionBeforeSection));
}

void TransportControl::record (bool, bool allowRecordingIfNoInputsArmed)
{
    if (! canPlay())
        return;

    // Any running playback or recording is stopped first, keeping what was recorded.
    stop (keepRecordings);

    if (userDragging)
        return;

    auto& ui = edit.engine.getUIBehaviour();
    bool anyActive = false;

    if (playbackContext != nullptr)
        for (auto* input : playbackContext->getAllInputs())
            anyActive = anyActive || input->isRecordingActive();

    // allowRecordingIfNoInputsArmed skips this check, though only inputs with recording active are
    // prepared below.
    if (! anyActive && ! allowRecordingIfNoInputsArmed)
    {
        ui.showWarningMessage ("Recording is only possible  when at least one active input device is assigned to a track");
        return;
    }

    const auto loop = getLoopRange();
    const bool punch = edit.getRecordingPunchInOut();
    double start = position.get();

    if (looping.get())
    {
        if (loop.getLength().inSeconds() < minimumLoopLengthToRecord)
        {
            ui.showWarningMessage ("To record in loop mode, the length of loop must be greater than 2 seconds.");
            return;
        }

        if (punch)
        {
            ui.showWarningMessage ("Recording can be done in either loop mode or punch in/out mode, but not both at the same time!");
            return;
        }

        // In loop mode the take starts at the loop start.
        start = loop.start;
    }
    else if (punch)
    {
        // With punch in/out and the position at least 0.1 s past the loop end, play starts one
        // second before the loop start: a loop from 10 to 20 s with the position at 25 gives 9.
        if (loop.end + 0.1 <= start)
            start = loop.start - 1.0;
    }
    else if (std::abs (start) < 0.005)
    {
        // Positions within 5 ms of zero snap to zero.
        start = 0.0;
    }

    double preRollStart = start;

    // Starts below 0.2 s play from 0.2 s earlier: start 0 plays from -0.2, start 0.1 from -0.1.
    // Later starts get no pre-roll.
    if (preRollStart < 0.2)
        preRollStart -= 0.2;

    ensureContextAllocated();

    if (playbackContext == nullptr)
        return;

    const bool loopNow = looping.get();

    for (auto* input : playbackContext->getAllInputs())
    {
        if (! input->isRecordingActive())
            continue;

        // Punch in/out is passed only when not looping. A preparation error is shown, but
        // recording still starts.
        const auto error = input->prepareToRecord (preRollStart, start, punch && ! loopNow, loopNow, loop.start, loop.end);

        if (error.isNotEmpty())
            ui.showWarningMessage (error);
    }

    // timeWhenStarted is the take's start, while positionAtPlay is the pre-roll start used by a
    // stop that returns to where play began.
    timeWhenStarted = start;
    positionAtPlay = preRollStart;
    startPlayHead (preRollStart, loopNow);
    playing = true;
    recording = true;
    sendChangeMessage();
}

void TransportControl::stop (bool discardRecordings, bool clearDevices, bool, bool invertReturnToStartPosSelection)
{
    const bool wasPlaying = playing.load();
    const bool wasRecording = recording.load();

    if (playbackContext != nullptr)
    {
        auto& ctx = *playbackContext;
        ctx.getPlayHead().stop();

        if (wasRecording)
        {
            const auto info = finishRecordings (discardRecordings);

            // Discarding returns to the take's start. Keeping goes to the looped play position
            // when looping, else to where the take ended without looping.
            setPositionQuietly (discardRecordings ? timeWhenStarted
                                                  : (info.looping ? ctx.samplesToSeconds (ctx.getPlayHead().getPosition())
                                                                  : info.unloopedEnd));
        }
        else if (wasPlaying)
        {
            setPositionQuietly (ctx.samplesToSeconds (ctx.getPlayHead().getPosition()));
        }
    }

    playing = false;
    recording = false;
    stopTimer();
    // Restores any section's saved position and loop flag, after the positions set above.
    finishSection();

    // Returns to where play began, only if something was playing.
    if (invertReturnToStartPosSelection && wasPlaying)
        setPositionQuietly (positionAtPlay);

    // With clearDevices or play-in-stop off the renderer is released; otherwise the context is
    // kept or made, so it stays allocated while stopped.
    if (clearDevices || ! playInStopEnabled.get())
    {
        if (playbackContext != nullptr)
            playbackContext->releaseRenderer();
    }
    else
    {
        ensureContextAllocated();
    }

    // Listeners are told only when something actually stopped.
    if (wasPlaying || wasRecording)
        sendChangeMessage();
}

//==============================================================================
void TransportControl::timerCallback()
{
    if (playbackContext == nullptr)
    {
        stopTimer();
        return;
    }

    auto& head = playbackContext->getPlayHead();

    // The timer ends itself once the transport is stopped.
    if (! playing)
    {
        stopTimer();
        return;
    }

    // Written quietly so the copied position is not taken as a jump.
    setPositionQuietly (playbackContext->samplesToSeconds (head.getPosition()));

    // The play head stops by itself at the end of its range (a section or the edit limit).
    if (! head.isPlaying())
        stop (keepRecordings);
}

void TransportControl::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only properties of the TRANSPORT node itself count, not those of its children.
    if (tree != state)
        return;

    if (property == positionId)
    {
        if (updatingPosition)
            return;

        // A position change from outside ends a recording, keeping the take.
        if (recording)
            stop (keepRecordings);

        // Read from the tree: the cached values may not have heard of the change yet.
        const double written = tree[positionId];
        double t = holdToEditLimits (written);

        // While playing in loop mode the position is held inside the loop; otherwise it is held
        // between 0 and the maximum length.
        if (playing && (bool) tree[loopingId])
            t = juce::jlimit (getLoopRange().start, getLoopRange().end, t);
        else
            t = juce::jlimit (0.0, maxEnd, t);

        // A clamped value is written back quietly, so the tree matches what the head gets.
        if (t != written)
            setPositionQuietly (t);

        if (playbackContext != nullptr)
        {
            // Audio clips are read from there before the play head goes, so the jump is heard at once.
            if (playing)
                playbackContext->prepareToJumpTo (t);

            playbackContext->getPlayHead().setPosition (playbackContext->secondsToSamples (t));
        }
    }
    else if (property == loopingId)
    {
        // Turning looping on or off during a recording stops it, keeping the take.
        if (recording)
            stop (keepRecordings);
    }
    else if (property == endToEndId)
    {
        // Applied only while stopped: play-in-stop on allocates the context and off frees it.
        // While playing, the next stop applies the setting.
        if (! playing)
        {
            if ((bool) tree.getProperty (endToEndId, true))
                ensureContextAllocated();
            else
                freePlaybackContext();
        }
    }
}

} // namespace daw
