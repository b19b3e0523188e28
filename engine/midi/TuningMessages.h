#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*  MIDI Tuning Standard messages for the SoundFont synthesiser, which keeps one tuning program
    per MIDI channel (program n for channel n counted from 0).
*/

/** The non-real-time single note tuning change with bank select (13 bytes with F0 and F7) that
    tunes `key` to key + deviation semitones in tuning bank 1, tuning program `program`:

        F0 7E 7F 08 07 01 program 01 key semitone MSB LSB F7

    semitone is the equal-tempered semitone at or below the target; MSB and LSB hold the fraction
    of a semitone above it, scaled by 16383.

    A deviation beyond one semitone either way is logged as a likely mistake (a pitch sent where a
    deviation was meant) but still applied. Every byte between F0 and F7 is a valid data byte:
    `key` and `program` are taken modulo 128, as JUCE's note-on builder does with the key, so the
    retune reaches the key that the matching note on plays; a target below 0 is tuned to 0 and a
    target of 128 or more to the highest pitch the message can carry (semitone 127, fraction 7F 7E).
    A deviation that is not a number leaves the key in equal temperament. */
juce::MidiMessage makeRetuneSysex (int key, float deviation, int program);

/** A system-exclusive message carrying the controller changes that select tuning bank `bank` and
    tuning program `program` on `channel` (0 to 15) through registered parameters 3 and 4: each
    controller preceded by a delta time of 0, written with running status. The channel is kept in
    0 to 15 and the bank and program are taken modulo 128. */
juce::MidiMessage makeTuningSelectSysex (int channel, int bank, int program);
