#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Controller messages that set a synthesiser channel's level, pan and tuning. Channels are 1..16.

/** Controller 7 then 39 (coarse and fine) for a level 0..1 (held there) as a 14-bit value. */
juce::Array<juce::MidiMessage> makeVolumeMessages (double level, int channel);

/** Controller 10 then 42 for a pan -1..1 (held there) as a 14-bit value, 8192 in the centre. */
juce::Array<juce::MidiMessage> makePanMessages (double pan, int channel);

/** The channel tuning that makes the channel's A sound at a given frequency. */
struct ChannelTuning
{
    double noteNumber = 69.0;   ///< the fractional note number of the frequency (69 for 440 Hz)
    int coarse = 64;            ///< whole semitones of the deviation from 69, offset by 64
    int fine = 8192;            ///< the rest of the deviation in 1/8192 semitone, offset by 8192

    static ChannelTuning forFrequencyOfA (double hertz);
};

/** Registered parameter 2 (coarse tuning, data entry MSB) then registered parameter 1 (fine
    tuning, data entry MSB and LSB): seven controller messages, time stamp 0. */
juce::Array<juce::MidiMessage> makeChannelTuningMessages (const ChannelTuning&, int channel);
