/*
 * Wraps a "SEQUENCE" value tree as a MIDI list whose children are NOTE, CONTROL and SYSEX trees,
 * timed in beats from the content start. The constructor turns numeric text properties into
 * numbers on the sequence and its direct children. The add methods set a new child's properties
 * without undo, then append the child through the optional undo manager. importMidiSequence
 * converts each message's time in edit seconds to beats through the tempo sequence, filters by
 * channel, then dispatches on the kind of message to the add methods.
 */
#include "daw/model/MidiList.h"
#include "daw/tempo/TempoSequence.h"

namespace daw
{

namespace
{
    /** XML gives every property as text; events keep numbers, as a loaded sequence does. */
    void convertNumericText (juce::ValueTree& v)
    {
        for (int i = 0; i < v.getNumProperties(); ++i)
        {
            const auto name = v.getPropertyName (i);
            const auto value = v.getProperty (name);

            // "data" holds sysex bytes as hex text and must stay a string; all-digit hex such as
            // "10" would otherwise become a number.
            if (! value.isString() || name == juce::Identifier ("data"))
                continue;

            const auto text = value.toString().trim();

            // "60" becomes the integer 60. "1.5" or "2e3", which need at least one digit, become
            // doubles. Other text stays a string.
            if (text.containsOnly ("0123456789-"))
                v.setProperty (name, text.getLargeIntValue(), nullptr);
            else if (text.containsOnly ("0123456789-+.eE") && text.containsAnyOf ("0123456789"))
                v.setProperty (name, text.getDoubleValue(), nullptr);
        }
    }
}

MidiList::MidiList (const juce::ValueTree& v, juce::UndoManager* um)
    : state (v), undoManager (um)
{
    if (! state.isValid())
        return;

    convertNumericText (state);
    // The version is set without undo, like the conversion above.
    state.setProperty ("ver", 1, nullptr);

    // Only direct children are converted, which is where notes and events sit.
    for (auto child : state)
        convertNumericText (child);
}

MidiChannel MidiList::getMidiChannel() const
{
    return MidiChannel ((int) state.getProperty ("channelNumber", 0));
}

void MidiList::setMidiChannel (MidiChannel channel)
{
    state.setProperty ("channelNumber", channel.getChannelNumber(), undoManager);
}

const juce::Array<MidiNote*>& MidiList::getNotes() const
{
    // The MidiNote wrappers are rebuilt on every call and the previous ones deleted, which is why
    // earlier pointers go stale.
    noteObjects.clear();
    notes.clearQuick();

    for (auto child : state)
        if (child.hasType ("NOTE"))
            notes.add (noteObjects.add (new MidiNote (child)));

    return notes;
}

int MidiList::getNumNotes() const
{
    int n = 0;

    for (auto child : state)
        if (child.hasType ("NOTE"))
            ++n;

    return n;
}

void MidiList::addNote (int pitch, BeatPosition start, BeatDuration length, int velocity, int colourIndex)
{
    // Identifiers made once: a file's worth of notes would otherwise look each name up in the
    // string pool five times per note.
    static const juce::Identifier noteType ("NOTE"), p ("p"), b ("b"), l ("l"), v ("v"), c ("c");

    juce::ValueTree note (noteType);
    // Pitch, velocity and colour are clamped to 0..127 and a negative length to 0. The start beat
    // is stored as given, so it may be negative.
    note.setProperty (p, juce::jlimit (0, 127, pitch), nullptr);
    note.setProperty (b, start.inBeats(), nullptr);
    note.setProperty (l, juce::jmax (0.0, length.inBeats()), nullptr);
    note.setProperty (v, juce::jlimit (0, 127, velocity), nullptr);
    note.setProperty (c, juce::jlimit (0, 127, colourIndex), nullptr);
    state.appendChild (note, undoManager);
}

void MidiList::addControllerEvent (BeatPosition beat, int type, int value, int metadata)
{
    juce::ValueTree control ("CONTROL");
    control.setProperty ("b", beat.inBeats(), nullptr);
    control.setProperty ("type", type, nullptr);
    control.setProperty ("val", value, nullptr);

    // A zero metadata is left out rather than stored as 0.
    if (metadata != 0)
        control.setProperty ("metadata", metadata, nullptr);

    state.appendChild (control, undoManager);
}

void MidiList::addSysExEvent (const juce::MidiMessage& message, BeatPosition beat)
{
    juce::ValueTree sysex ("SYSEX");
    sysex.setProperty ("time", beat.inBeats(), nullptr);
    // The bytes become hex text with no separator between them.
    sysex.setProperty ("data", juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 0), nullptr);
    state.appendChild (sysex, undoManager);
}

void MidiList::clear()
{
    state.removeAllChildren (undoManager);
}

void MidiList::importMidiSequence (const juce::MidiMessageSequence& seq, const TempoSequence& tempo,
                                   BeatPosition contentStart)
{
    const auto channel = getMidiChannel().getChannelNumber();
    // Beats are counted from the content start. An event at a time that maps to beat 4, with
    // content starting at beat 1, is stored at beat 3.
    auto beatOf = [&] (double seconds) { return tempo.toBeats (TimePosition::fromSeconds (seconds)).inBeats() - contentStart.inBeats(); };

    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        const auto* e = seq.getEventPointer (i);
        const auto& m = e->message;
        const auto beat = BeatPosition::fromBeats (beatOf (m.getTimeStamp()));

        // System-exclusive messages carry no channel, so they are taken before the channel filter.
        if (m.isSysEx())
        {
            addSysExEvent (m, beat);
            continue;
        }

        // Other messages must carry a channel and, when the list has one, match it; a list on
        // channel 0 takes every channel.
        if (m.getChannel() <= 0 || (channel > 0 && m.getChannel() != channel))
            continue;

        if (m.isNoteOn())
        {
            // The length runs to the matched note-off, and an unmatched note-on gets 0. A negative
            // result is clamped to 0 by addNote.
            const double length = e->noteOffObject != nullptr
                                    ? beatOf (e->noteOffObject->message.getTimeStamp()) - beat.inBeats()
                                    : 0.0;
            addNote (m.getNoteNumber(), beat, BeatDuration::fromBeats (length), m.getVelocity());
        }
        else if (m.isController())
        {
            // 7-bit values are scaled by 128 into the 14-bit range of the pitch wheel value below.
            // Controller value 64, for example, becomes 8192.
            addControllerEvent (beat, m.getControllerNumber(), m.getControllerValue() * 128);
        }
        else if (m.isProgramChange())
        {
            addControllerEvent (beat, controlProgramChange, m.getProgramChangeNumber() * 128);
        }
        else if (m.isPitchWheel())
        {
            addControllerEvent (beat, controlPitchWheel, m.getPitchWheelValue());
        }
        else if (m.isAftertouch())
        {
            // Polyphonic aftertouch keeps its note number as metadata.
            addControllerEvent (beat, controlAftertouch, m.getAfterTouchValue() * 128, m.getNoteNumber());
        }
        else if (m.isChannelPressure())
        {
            addControllerEvent (beat, controlChannelPressure, m.getChannelPressureValue() * 128);
        }
    }
}

} // namespace daw
