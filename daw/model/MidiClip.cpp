#include "daw/model/MidiClip.h"
#include "daw/model/ClipTrack.h"
#include "daw/model/Edit.h"
#include "daw/MidiSequences.h"

namespace daw
{

MidiClip::MidiClip (ClipTrack& t, const juce::ValueTree& v) : Clip (t, v)
{
    if (! state.getChildWithName ("SEQUENCE").isValid() && ! state.getChildWithName ("TAKES").isValid())
    {
        juce::ValueTree seq ("SEQUENCE");
        seq.setProperty ("ver", 1, nullptr);
        seq.setProperty ("channelNumber", 1, nullptr);
        state.appendChild (seq, nullptr);
    }
}

juce::Colour MidiClip::getDefaultColour() const
{
    return juce::Colours::red.withHue (3.0f / 9.0f);
}

MidiList& MidiClip::getSequence()
{
    auto seq = state.getChildWithName ("SEQUENCE");

    if (auto takes = state.getChildWithName ("TAKES"); takes.isValid())
    {
        const int take = state.getProperty ("currentTake", 0);
        seq = takes.getChild (juce::jlimit (0, juce::jmax (0, takes.getNumChildren() - 1), take));
    }

    if (list == nullptr || listState != seq)
    {
        // The list writes without undo. Clips come and go without undo, so a step recorded for
        // the notes could only ever be undone on a clip that may be gone, and the edit's undo
        // history would keep every such clip's notes alive for as long as the edit lives.
        listState = seq;
        list = std::make_unique<MidiList> (seq);
    }

    return *list;
}

void MidiClip::mergeInMidiSequence (const juce::MidiMessageSequence& source, MidiList::NoteAutomationType)
{
    auto& midiList = getSequence();
    const auto channel = midiList.getMidiChannel();
    auto seq = withoutNotePairs (source);

    if (channel.isValid())
        for (auto* e : seq)
            if (e->message.getChannel() > 0)
                e->message.setChannel (channel.getChannelNumber());

    // Moving events onto one channel can pair notes that were apart, so they are paired here.
    matchNotePairs (seq);
    midiList.importMidiSequence (seq, edit.tempoSequence, edit.tempoSequence.toBeats (getContentStartTime()));
}

} // namespace daw
