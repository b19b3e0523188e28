/*
 * Inserts a MIDI message sequence on a track as a MIDI clip, and converts a MIDI file track into a
 * sequence timed in seconds.
 */
#include "engine/clips/MidiSequenceClips.h"

#include "daw/daw.h"

bool canInsertClipAt (double editStart)
{
    return editStart < daw::Edit::maximumLength;
}

daw::MidiClip::Ptr insertMidiSequenceClip (daw::AudioTrack& track, juce::MidiMessageSequence& sequence,
                                           const std::string& name, double start, bool deleteExistingClips)
{
    // Read before the shift below: events ending at 2 s inserted at 10 s make the clip span 10–12
    // s.
    const double endTime = sequence.getEndTime();
    sequence.addTimeToMessages (start);

    if (! canInsertClipAt (start))
        return {};

    daw::ClipPosition position { daw::TimeRange::between (start, start + endTime), 0.0 };
    auto clip = track.insertClipWithState (juce::ValueTree ("MIDICLIP"), juce::String (name),
                                           daw::TrackItem::Type::midi, position, deleteExistingClips, false);

    // The inserted clip is cast to a MIDI clip; if it is not one, nothing is merged and null is
    // returned.
    auto* midiClip = dynamic_cast<daw::MidiClip*> (clip.get());

    if (midiClip != nullptr)
        midiClip->mergeInMidiSequence (sequence, daw::MidiList::NoteAutomationType::none);

    return midiClip;
}

juce::MidiMessageSequence fileTrackInSeconds (const juce::MidiFile& file, int trackIndex)
{
    juce::MidiMessageSequence sequence;

    if (auto* track = file.getTrack (trackIndex))
        sequence = *track;

    for (auto* event : sequence)
        event->message.setTimeStamp (event->message.getTimeStamp() * 0.001);

    return sequence;
}
