#pragma once

#include "app/views/EditViewState.h"
#include "daw/daw.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The take a track is recording, growing on its lane: it places itself 10 times a second from
    the punch-in to the play position and draws the waveform recorded so far. */
class RecordingClipComponent : public juce::Component,
                               private juce::Timer
{
public:
    RecordingClipComponent (daw::Track::Ptr, EditViewState&);
    ~RecordingClipComponent() override;

    void paint (juce::Graphics&) override;

    /** Where the playback stands, as the recording's drawing needs it. */
    struct PlaybackTimes
    {
        bool hasContext = false;
        double position = 0.0, unloopedPosition = 0.0;
        bool looping = false;
        daw::TimeRange loop;
        bool punchInOut = false;
        daw::TimeRange transportLoop;
    };

    static PlaybackTimes readPlaybackTimes (daw::Edit&);

    /** The lane range the component covers (edit seconds) for a recording that started at t1. */
    static daw::TimeRange followedRange (const PlaybackTimes&, double t1);

    /** The part of the recorded file to draw, as offsets into the file, for the edit-time range
        t1..t2 that is visible (after limiting to the view). An empty loop range gives no shift. */
    static double fileTimeShift (const PlaybackTimes&, double punch, double recordedEnd);

    void followRecording();

private:
    daw::Track::Ptr track;
    EditViewState& viewState;
    daw::RecordingThumbnailManager::Thumbnail::Ptr recordingThumbnail;
    double recordStartTime = -1.0;

    void attachRecording();
    void timerCallback() override;
    void paintRecording (juce::Graphics&, juce::Colour);

    struct AreaAndTimes
    {
        juce::Rectangle<int> area;
        daw::TimeRange times;
        bool wrapped = false;
    };

    AreaAndTimes recordedAreaAndTimes() const;

    JUCE_DECLARE_NON_COPYABLE (RecordingClipComponent)
};
