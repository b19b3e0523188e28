/*
 * Shows the take a track is recording as a translucent red block on its lane. A 10 Hz timer keeps
 * trying to attach to the recording file through the engine's recording thumbnail manager, then
 * calls followRecording to re-place the block from the transport's state. paint draws the
 * thumbnail's waveform into the part of the block that maps to recorded time. readPlaybackTimes
 * gathers the transport figures for one call, and the static helpers followedRange and
 * fileTimeShift turn them into a lane range and a file offset. Pixel positions are measured
 * against the parent's width, so the parent must be the track row.
 */
#include "app/views/RecordingClipComponent.h"
#include "daw/daw.h"

RecordingClipComponent::RecordingClipComponent (daw::Track::Ptr t, EditViewState& vs)
    : track (std::move (t)), viewState (vs)
{
    startTimerHz (10);
    // Attaching here lets a file that already exists show at the first paint; otherwise
    // timerCallback retries.
    attachRecording();
}

RecordingClipComponent::~RecordingClipComponent()
{
    // The timer stops first, so no tick can run followRecording while the track and thumbnail are
    // cleared.
    stopTimer();
    recordingThumbnail = nullptr;
    track = nullptr;
}

void RecordingClipComponent::attachRecording()
{
    // Only audio tracks record a file that can be drawn; for other tracks the thumbnail stays null
    // and every tick calls this again.
    if (dynamic_cast<daw::AudioTrack*> (track.get()) == nullptr)
        return;

    // Each input device aimed at this track overwrites the start time and thumbnail, so the last
    // matching device wins.
    for (auto* instance : track->edit.getAllInputDevices())
    {
        if (! instance->isOnTargetTrack (*track))
            continue;

        // A negative value left here makes followRecording fall back to the time the transport
        // started.
        recordStartTime = instance->getPunchInTime();

        if (auto* wave = dynamic_cast<daw::WaveInputDeviceInstance*> (instance))
        {
            const auto file = wave->getRecordingFile();

            // The thumbnail is taken only once the file exists on disk; until then the timer
            // retries.
            if (file.existsAsFile())
                recordingThumbnail = track->edit.engine.getRecordingThumbnailManager().getThumbnailFor (file);
        }
    }
}

//==============================================================================
RecordingClipComponent::PlaybackTimes RecordingClipComponent::readPlaybackTimes (daw::Edit& edit)
{
    PlaybackTimes times;
    auto& transport = edit.getTransport();
    auto* context = transport.getCurrentPlaybackContext();

    // With no playback context hasContext stays false, and callers hide the block or draw nothing.
    if (context == nullptr)
        return times;

    auto& playHead = context->getPlayHead();
    times.hasContext = true;
    times.position = context->samplesToSeconds (playHead.getPosition());
    times.unloopedPosition = context->samplesToSeconds (playHead.getUnloopedPosition());
    times.looping = transport.looping.get();
    times.loop = transport.getLoopRange();
    times.punchInOut = edit.getRecordingPunchInOut();
    // The same loop range again; followedRange and recordedAreaAndTimes use it as the punch range
    // when punch in/out is on.
    times.transportLoop = transport.getLoopRange();
    return times;
}

daw::TimeRange RecordingClipComponent::followedRange (const PlaybackTimes& times, double t1)
{
    // The range never runs backwards. Looping over 4..8 s, a start at 5 s and an unlooped position
    // of 10 s give t2 = 10 ≥ 8, so the block covers the whole loop, 4..8.
    auto t2 = juce::jmax (t1, times.unloopedPosition);

    if (times.looping && t2 >= times.loop.end)
    {
        t1 = juce::jmin (t1, times.loop.start);
        t2 = times.loop.end;
    }
    else if (! times.looping && times.punchInOut)
    {
        t1 = juce::jlimit (times.transportLoop.start, times.transportLoop.end, t1);
        t2 = juce::jlimit (times.transportLoop.start, times.transportLoop.end, t2);
    }

    return daw::TimeRange::between (t1, t2);
}

double RecordingClipComponent::fileTimeShift (const PlaybackTimes& times, double punch, double recordedEnd)
{
    // Takes of a looped recording follow each other in the file: the pass that is being recorded
    // starts n loop lengths in. Without a loop there is one pass.
    const auto loopLength = times.loop.end - times.loop.start;

    // With one pass, edit time punch maps to file time 0.
    if (! times.looping || loopLength <= 0.0)
        return -punch;

    // Truncation counts whole passes. Loop 4..8 s, punch 4, end 14: n = 2.5 → 2, shift = 8 − 4 =
    // 4, so edit time 5 maps to file time 9, one second into the third pass.
    const auto n = (double) (juce::int64) ((recordedEnd - times.loop.start) / loopLength);
    return n * loopLength - punch;
}

void RecordingClipComponent::timerCallback()
{
    if (recordingThumbnail == nullptr)
        attachRecording();

    followRecording();
}

void RecordingClipComponent::followRecording()
{
    const auto times = readPlaybackTimes (track->edit);
    auto* row = getParentComponent();

    // Empty bounds hide the block until playback runs and it sits in a row.
    if (! times.hasContext || row == nullptr)
    {
        setBounds ({});
        return;
    }

    const auto t1 = recordStartTime < 0.0 ? track->edit.getTransport().getTimeWhenStarted() : recordStartTime;
    const auto range = followedRange (times, t1);

    // Both edges are held to the visible time span, and the width never goes below zero.
    const auto x1 = viewState.secondsToX (juce::jmax (viewState.viewX1.get(), range.start), row->getWidth());
    const auto x2 = viewState.secondsToX (juce::jmin (viewState.viewX2.get(), range.end), row->getWidth());
    setBounds (x1, 0, juce::jmax (0, x2 - x1), row->getHeight());

    // The waveform grows between two moves too.
    repaint();
}

//==============================================================================
void RecordingClipComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::red.withAlpha (0.5f));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds());

    if (viewState.drawWaveforms)
        paintRecording (g, juce::Colours::black.withAlpha (0.5f));
}

void RecordingClipComponent::paintRecording (juce::Graphics& g, juce::Colour colour)
{
    if (recordingThumbnail == nullptr)
        return;

    const auto [area, times, wrapped] = recordedAreaAndTimes();

    // Nothing is drawn for an empty area or one wider than 9999 pixels.
    if (area.getWidth() < 1 || area.getWidth() > 9999)
        return;

    g.setColour (colour);
    recordingThumbnail->thumb.drawChannels (g, area, times.start, times.end, 1.0f);
}

RecordingClipComponent::AreaAndTimes RecordingClipComponent::recordedAreaAndTimes() const
{
    const auto playback = readPlaybackTimes (track->edit);
    AreaAndTimes result;

    if (! playback.hasContext)
        return result;

    const auto punch = recordingThumbnail->punchInTime.load();
    // The recorded end is the punch time plus the length the thumbnail holds so far.
    const auto end = punch + recordingThumbnail->thumb.getTotalLength();
    auto t1 = punch, t2 = end;

    // Once recording has passed the loop end, the drawing runs from the loop start (or an earlier
    // punch) to the play position, both kept within the view.
    if (playback.looping && end >= playback.loop.end)
    {
        result.wrapped = true;
        t1 = juce::jmax (viewState.viewX1.get(), juce::jmin (playback.loop.start, punch));
        t2 = juce::jmin (playback.position, viewState.viewX2.get());
    }
    else if (playback.punchInOut)
    {
        // With punch in/out the drawing is held between the punch time and the later of punch and
        // the loop end.
        t1 = juce::jlimit (punch, juce::jmax (punch, playback.transportLoop.end), t1);
        t2 = juce::jlimit (punch, juce::jmax (punch, playback.transportLoop.end), t2);
    }

    auto* row = getParentComponent();

    // Without a row there is no pixel scale, so the area stays empty and both times equal the
    // shift.
    if (row == nullptr)
    {
        const auto shift = fileTimeShift (playback, punch, end);
        result.times = daw::TimeRange::between (shift, shift);
        return result;
    }

    const auto local = getLocalBounds();
    // Converted to local pixels and kept inside the block; right never falls left of left.
    const auto left = juce::jlimit (local.getX(), local.getRight(), viewState.secondsToX (t1, row->getWidth()) - getX());
    const auto right = juce::jlimit (left, local.getRight(), viewState.secondsToX (t2, row->getWidth()) - getX());
    result.area = local.withLeft (left).withRight (right);

    const auto shift = fileTimeShift (playback, punch, end);
    // The area's edges are mapped back to edit seconds, then shifted into file time for
    // drawChannels.
    result.times = daw::TimeRange::between (viewState.xToSeconds (result.area.getX() + getX(), row->getWidth()) + shift,
                                            viewState.xToSeconds (result.area.getRight() + getX(), row->getWidth()) + shift);
    return result;
}
