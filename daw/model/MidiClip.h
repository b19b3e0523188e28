#pragma once

#include "daw/model/Clip.h"
#include "daw/model/MidiList.h"

namespace daw
{

/** A MIDI clip ("MIDICLIP"): one "SEQUENCE" (or several under "TAKES"; the current take plays). */
class MidiClip : public Clip
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiClip>;

    MidiClip (ClipTrack&, const juce::ValueTree&);

    juce::Colour getDefaultColour() const override;

    /** The sequence that plays (the current take). */
    MidiList& getSequence();

    /** Moves every message onto the list's channel and adds it, at beats counted from the start of
        the clip's content. The sequence's times are edit seconds. */
    void mergeInMidiSequence (const juce::MidiMessageSequence&, MidiList::NoteAutomationType);

    double getVolumeDb() const      { return state.getProperty ("volDb", 0.0); }

private:
    std::unique_ptr<MidiList> list;
    juce::ValueTree listState;
};

} // namespace daw
