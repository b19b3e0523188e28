#pragma once

#include "daw/TimeTypes.h"
#include "daw/playback/InputDeviceInstance.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace daw
{

class Edit;
class EditPlaybackContext;

/** Plays, records, stops and positions one edit. Its saved state is the edit's "TRANSPORT" tree
    (position, loop points, looping, endToEnd); playing and recording are transient.

    Every request does its work at once on the message thread and then broadcasts a change
    (asynchronously), so listeners see playback start and stop. While it plays, the "position"
    property follows the play head 50 times a second. */
class TransportControl : public juce::ChangeBroadcaster,
                         private juce::ValueTree::Listener,
                         private juce::Timer
{
public:
    explicit TransportControl (Edit&);
    ~TransportControl() override;

    Edit& edit;
    juce::ValueTree state;

    /** Edit seconds. Writing it moves a playing play head (within the loop range while looping)
        and ends a recording. */
    juce::CachedValue<double> position;
    juce::CachedValue<bool> looping;
    juce::CachedValue<double> loopPoint1, loopPoint2;
    /** Whether the edit keeps its playback context (and so its live inputs) while stopped. */
    juce::CachedValue<bool> playInStopEnabled;

    struct Listener
    {
        virtual ~Listener() = default;
        /** The playback context was created or freed. */
        virtual void playbackContextChanged() {}
    };

    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    void play (bool justSendMMCIfEnabled);
    /** Plays the range once with looping off, then stops and puts the position back where it was;
        looping is switched back on afterwards if it was on. Ignored while playing. */
    void playSectionAndReset (TimeRange);
    void record (bool justSendMMCIfEnabled, bool allowRecordingIfNoInputsArmed = false);
    void stop (bool discardRecordings, bool clearDevices, bool canSendMMCStop = true,
               bool invertReturnToStartPosSelection = false);

    /** The four choices of a stop together, so that a call site names them. */
    struct StopOptions
    {
        bool discardRecordings = false;
        bool clearDevices = false;
        bool canSendMMCStop = true;
        bool invertReturnToStartPosSelection = false;
    };

    /** Keeps what was recorded; the input devices keep their state. */
    static constexpr StopOptions keepRecordings { false, false, true, false };
    /** Keeps what was recorded and clears the input devices. */
    static constexpr StopOptions keepRecordingsClearDevices { false, true, true, false };
    /** Throws away what was recorded and clears the input devices. */
    static constexpr StopOptions discardRecordingsClearDevices { true, true, true, false };

    void stop (const StopOptions& o)
    {
        stop (o.discardRecordings, o.clearDevices, o.canSendMMCStop, o.invertReturnToStartPosSelection);
    }

    bool isPlaying() const noexcept                 { return playing.load(); }
    bool isRecording() const noexcept               { return recording.load(); }

    void setLoopRange (TimeRange);
    TimeRange getLoopRange() const;

    TimePosition getCurrentPosition() const;
    void setCurrentPosition (double seconds);

    /** Where the running (or last) playback or recording started: the loop start when looping,
        the position at play, or the record start. */
    double getTimeWhenStarted() const noexcept      { return timeWhenStarted; }

    void setUserDragging (bool);
    bool isUserDragging() const noexcept            { return userDragging; }

    //==============================================================================
    /** Creates the playback context when there is none (its renderer at the current position), or
        builds the renderer when the context has none (or always when asked). */
    void ensureContextAllocated (bool alwaysReallocate = false);

    /** Deletes the playback context with its inputs; playing and recording end. A running
        recording is finished first and kept, as by a stop. */
    void freePlaybackContext();

    EditPlaybackContext* getCurrentPlaybackContext() const noexcept   { return playbackContext.get(); }

    //==============================================================================
    /** An offline render of the edit is about to run on another thread with the edit's own
        plugins: the transport stops (takes are kept), the playback context goes, and until every
        hold is released no playback context can be made again, so play, record and everything
        that would rebuild the live graph (device changes, a wanted-active context, endToEnd) do
        nothing. Position and loop changes are kept for later. Holds nest; message thread. */
    void holdForRender();
    void releaseRenderHold();
    bool isHeldForRender() const noexcept           { return renderHolds > 0; }

    /** Holds the transport for a render for as long as it lives. */
    struct ScopedRenderHold
    {
        explicit ScopedRenderHold (TransportControl& t) : transport (t)    { transport.holdForRender(); }
        ~ScopedRenderHold()                                                 { transport.releaseRenderHold(); }

        TransportControl& transport;
        JUCE_DECLARE_NON_COPYABLE (ScopedRenderHold)
    };

private:
    std::unique_ptr<EditPlaybackContext> playbackContext;
    juce::ListenerList<Listener> listeners;

    std::atomic<bool> playing { false }, recording { false };
    double timeWhenStarted = 0.0;
    double positionAtPlay = 0.0;
    bool userDragging = false;
    bool updatingPosition = false;
    int renderHolds = 0;

    bool sectionPlaying = false;
    bool loopingBeforeSection = false;
    double positionBeforeSection = 0.0;
    double sectionEnd = 0.0;

    bool canPlay() const;
    /** Stops the play head and ends every input's recording (kept as clips unless discarded). */
    RecordingStopInfo finishRecordings (bool discard);
    void setPositionQuietly (double);
    void startPlayHead (double start, bool loop);
    void finishSection();
    void playbackContextHasChanged();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (TransportControl)
};

} // namespace daw
