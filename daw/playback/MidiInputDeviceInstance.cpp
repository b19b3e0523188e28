/*
 * Routes one MIDI input into an edit. Incoming messages are pushed into the live FIFOs of the
 * target tracks and, while recording, stored with the edit time at which they will be heard. The
 * FIFO list is rebuilt on the message thread whenever anything under INPUTDEVICES changes and
 * swapped in under the lock; the same lock guards the recording flag and the stored sequence
 * against the MIDI thread. stopRecording takes the events out under the lock, fits them to the
 * take and merges them into a MIDI clip on each armed target.
 */
#include "daw/playback/MidiInputDeviceInstance.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/Edit.h"
#include "daw/model/MidiClip.h"
#include "daw/recording/RecordedMidi.h"
#include "daw/recording/RecordingNames.h"
#include "daw/MonotonicClock.h"

namespace daw
{

MidiInputDeviceInstance::MidiInputDeviceInstance (MidiInputDevice& d, EditPlaybackContext& c)
    : InputDeviceInstance (d, c),
      editState (c.edit.state.getOrCreateChildWithName ("INPUTDEVICES", nullptr))
{
    // Targets are read before the listener and the consumer are added, so the first message
    // already finds them.
    updateLiveTargets();
    editState.addListener (this);
    d.addConsumer (this);
}

MidiInputDeviceInstance::~MidiInputDeviceInstance()
{
    static_cast<MidiInputDevice&> (owner).removeConsumer (this);
    editState.removeListener (this);
}

void MidiInputDeviceInstance::updateLiveTargets()
{
    juce::Array<LiveMidiFifo::Ptr> fifos;

    // The FIFOs are gathered outside the lock, so the MIDI thread waits only for the swap. The old
    // list, now in fifos, is released after the lock is let go.
    for (auto* track : getTargetTracks())
        fifos.add (track->getLiveMidiFifo());

    const juce::ScopedLock sl (lock);
    liveTargets.swapWith (fifos);
}

void MidiInputDeviceInstance::handleIncomingMidiMessage (MidiInputDevice& device, const juce::MidiMessage& message)
{
    // The arrival time is read before waiting on the lock, so contention does not shift the stamp.
    const auto arrival = arrivalTimeOf (message, monotonicSeconds());
    const juce::ScopedLock sl (lock);

    if (device.isEndToEndEnabled())
        for (auto& fifo : liveTargets)
            fifo->push (message, getSourceId(), arrival);

    // Recorded events carry the edit time of the next block, not the arrival time.
    if (recording)
        recorded.addEvent (message.withTimeStamp (context.getNextBlockEditTime()));
}

juce::String MidiInputDeviceInstance::prepareToRecord (double, double start, bool, bool, double, double)
{
    const juce::ScopedLock sl (lock);
    // The previous take's events are dropped; only the punch-in time is kept from the arguments.
    recorded.clear();
    recording = true;
    punchInTime = start;
    return {};
}

bool MidiInputDeviceInstance::isRecording() const
{
    const juce::ScopedLock sl (lock);
    return recording;
}

juce::Array<Clip*> MidiInputDeviceInstance::stopRecording (bool discard, const RecordingStopInfo& info)
{
    juce::MidiMessageSequence events;

    {
        const juce::ScopedLock sl (lock);

        // With no recording running nothing is returned, so a second stop returns nothing.
        if (! recording)
            return {};

        recording = false;
        // Swapping leaves recorded empty under the lock; fitting and clip creation then run
        // without holding it.
        events.swapWith (recorded);
    }

    if (discard)
        return {};

    auto take = fitRecordedMidi (events, info.timeWhenStarted, info.unloopedEnd, info.punchInOut,
                                 info.loopStart, info.loopEnd, 0);

    // fitRecordedMidi may find nothing to keep, and then no clip is made.
    if (! take.has_value())
        return {};

    juce::Array<Clip*> clips;

    for (auto* track : getTargetTracks())
    {
        if (! isRecordingEnabled (*track))
            continue;

        // Merging: a take that overlaps a MIDI clip goes into it; otherwise it gets its own clip.
        MidiClip* target = nullptr;
        const auto takeRange = TimeRange::between (take->start, take->end);
        juce::StringArray names;

        for (auto* c : track->getClips())
        {
            names.add (c->getName());

            // Every clip name is gathered for naming a new clip, while the first overlapping MIDI
            // clip in track order becomes the merge target.
            if (target == nullptr)
                if (auto* mc = dynamic_cast<MidiClip*> (c); mc != nullptr && mc->getPosition().time.overlaps (takeRange))
                    target = mc;
        }

        if (target == nullptr)
        {
            auto clip = track->insertClipWithState ({}, getNextRecordingClipName (track->getName(), names),
                                                    TrackItem::Type::midi, ClipPosition { takeRange, 0.0 },
                                                    false, false);
            target = dynamic_cast<MidiClip*> (clip.get());

            // A new clip takes the take's channel.
            if (target != nullptr)
                target->getSequence().setMidiChannel (MidiChannel (take->channel));
        }

        if (target != nullptr)
        {
            // The take is merged, so notes already in an overlapped clip stay.
            target->mergeInMidiSequence (take->events, MidiList::NoteAutomationType::none);
            clips.add (target);
        }
    }

    return clips;
}

} // namespace daw
