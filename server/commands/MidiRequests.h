#pragma once

#include "protocol/RequestValue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

/*  Parameter readers of the MIDI and tuning commands. Each returns the error reply for a refused
    request, or an empty text when it is accepted and `out` holds the engine call's arguments.
    They touch no engine. */

/** What to inject: either every message in one call (they share one time stamp and arrive
    together) or each message in a call of its own. */
struct MidiInjection
{
    juce::Array<juce::MidiMessage> messages;
    bool asOneCall = false;
    bool publish = false;
};

/** midi: "data" as an array of packed integers, one packed number, or else the single bytes
    "st", "ch", "d1", "d2". Every message is checked before any is injected, so a refused request
    injects nothing. A status below 0x80 is no MIDI status byte and is refused with badStatus. */
std::string readMidiRequest (const RequestValue& request, MidiInjection& out);

/** noteOn: the key nearest to "tone" retuned by the rest of the tone on the channel's tuning
    program, the note on (velocity 100 unless given), and the key's tuning reset, in one call. */
std::string readNoteOnRequest (const RequestValue& request, MidiInjection& out);

/** noteOff: the note off of the key nearest to "tone", velocity 0. */
std::string readNoteOffRequest (const RequestValue& request, MidiInjection& out);

/** setMasterTuning: "a" in Hz, 400 to 460 compared in single precision. */
std::string readMasterTuningRequest (const RequestValue& request, float& hz);

/** setListenerInput: "ch" truncated toward zero, -1 when it is no number. */
int readListenerInputChannel (const RequestValue& request);
