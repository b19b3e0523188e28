#pragma once

#include "daw/devices/InputDevice.h"
#include "daw/EditItemID.h"

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

class Edit;
class Track;
class AudioTrack;
class Clip;
class EditPlaybackContext;

/** What one recording of an input leaves for the transport to decide at stop. */
struct RecordingStopInfo
{
    double timeWhenStarted = 0.0;       // the transport's start time of the recording
    double unloopedEnd = 0.0;           // where the play head would be without looping
    bool punchInOut = false;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0;
};

/** An input device as one edit's playback context uses it: which tracks it feeds (each with an
    index on that track and a record-enable flag), and its recording in that context.

    The destinations live in the edit's tree, "INPUTDEVICES" > "INPUTDEVICE" (name) >
    "INPUTDEVICEDESTINATION" (targetTrack, targetIndex, armed), so they survive the context.
    Message thread only, except the audio and MIDI paths of the subclasses. */
class InputDeviceInstance
{
public:
    InputDeviceInstance (InputDevice&, EditPlaybackContext&);
    virtual ~InputDeviceInstance();

    InputDevice& owner;
    EditPlaybackContext& context;
    Edit& edit;

    struct Destination
    {
        EditItemID targetTrack;
        int targetIndex = -1;
        bool armed = false;
    };

    juce::Array<Destination> getDestinations() const;

    /** Feeds the track. moveToTrack first drops every other destination, otherwise only those on
        this track go. Refused with a warning while this instance records. */
    juce::Result setTargetTrack (Track&, int index, bool moveToTrack, juce::UndoManager* = nullptr);
    void removeTargetTrack (Track&, juce::UndoManager* = nullptr);
    void removeAllTargets (juce::UndoManager* = nullptr);

    bool isOnTargetTrack (const Track&) const;
    bool isOnTargetTrack (const Track&, int index) const;

    /** The tracks fed, in destination order; empty while the device is disabled. */
    juce::Array<AudioTrack*> getTargetTracks() const;

    void setRecordingEnabled (const Track&, bool);
    bool isRecordingEnabled (const Track&) const;

    /** True when the device is enabled and at least one destination is armed. */
    bool isRecordingActive() const;

    //==============================================================================
    /** Starts a recording (message thread): audio from punchIn on. Returns an error text, or empty. */
    virtual juce::String prepareToRecord (double playStart, double punchIn, bool punchInOut, bool looping,
                                          double loopStart, double loopEnd) = 0;
    virtual bool isRecording() const = 0;

    /** Ends the recording; keeps it as clips on the armed targets unless discarded. */
    virtual juce::Array<Clip*> stopRecording (bool discard, const RecordingStopInfo&) = 0;

    /** The punch-in of the running recording, or the transport's start time when none runs. */
    virtual double getPunchInTime() const;

    /** Stamps the device's events with this source id when it plays them into a track. */
    int getSourceId() const noexcept;

protected:
    juce::ValueTree getDeviceState (bool createIfMissing) const;

    double punchInTime = 0.0;
};

} // namespace daw
