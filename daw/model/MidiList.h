#pragma once

#include "daw/TimeTypes.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace daw
{

class TempoSequence;

/** A MIDI channel 1..16; 0 means none. */
class MidiChannel
{
public:
    MidiChannel() = default;
    MidiChannel (int channelNumber) noexcept : channel (juce::jlimit (0, 16, channelNumber)) {}

    int getChannelNumber() const noexcept   { return channel; }
    bool isValid() const noexcept           { return channel > 0; }
    bool operator== (MidiChannel o) const noexcept { return channel == o.channel; }

private:
    int channel = 0;
};

/** One "NOTE" of a sequence: pitch p, start b and length l in beats, velocity v. */
class MidiNote
{
public:
    explicit MidiNote (const juce::ValueTree& v) : state (v) {}

    int getNoteNumber() const           { return state.getProperty ("p", 0); }
    int getVelocity() const             { return state.getProperty ("v", 100); }
    BeatPosition getStartBeat() const   { return BeatPosition::fromBeats (state.getProperty ("b", 0.0)); }
    BeatDuration getLengthBeats() const { return BeatDuration::fromBeats (juce::jmax (0.0, (double) state.getProperty ("l", 0.0))); }
    int getColour() const               { return state.getProperty ("c", 0); }

    juce::ValueTree state;
};

/** A MIDI sequence ("SEQUENCE"): notes, controllers and system-exclusive events, at beats relative
    to the start of the clip's content, all played on the sequence's channel. */
class MidiList
{
public:
    enum class NoteAutomationType { none, expression };

    explicit MidiList (const juce::ValueTree& sequenceState, juce::UndoManager* = nullptr);

    static constexpr int controlProgramChange   = 0x1001;
    static constexpr int controlNoteVelocities  = 0x1003;
    static constexpr int controlAftertouch      = 0x1004;
    static constexpr int controlPitchWheel      = 0x1005;
    static constexpr int controlSysEx           = 0x1006;
    static constexpr int controlChannelPressure = 0x1007;

    MidiChannel getMidiChannel() const;
    /** Sets the channel the whole list plays on; the events themselves are not rewritten. */
    void setMidiChannel (MidiChannel);

    /** The notes in tree order; the pointers stay valid until the next call. */
    const juce::Array<MidiNote*>& getNotes() const;
    int getNumNotes() const;

    void addNote (int pitch, BeatPosition start, BeatDuration length, int velocity, int colourIndex = 0);
    void addControllerEvent (BeatPosition, int type, int value, int metadata = 0);
    void addSysExEvent (const juce::MidiMessage&, BeatPosition);
    void clear();

    /** Adds the sequence's messages on this list's channel. Times in the sequence are edit seconds;
        beats are counted from contentStartBeat. Notes get the length to their note-off (none: 0). */
    void importMidiSequence (const juce::MidiMessageSequence&, const TempoSequence&, BeatPosition contentStartBeat);

    juce::ValueTree state;

private:
    juce::UndoManager* undoManager;
    mutable juce::OwnedArray<MidiNote> noteObjects;
    mutable juce::Array<MidiNote*> notes;
};

} // namespace daw
