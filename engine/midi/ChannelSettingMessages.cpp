#include "engine/midi/ChannelSettingMessages.h"

#include <cmath>

namespace
{
    constexpr int max14Bit = 16383;

    juce::MidiMessage controller (int channel, int number, int value)
    {
        return juce::MidiMessage (0xAF + channel, number, value, 0.0);
    }

    /** A 14-bit value as the two controllers that carry its high and low seven bits. */
    juce::Array<juce::MidiMessage> fourteenBit (int channel, int coarseController, int fineController, int value)
    {
        value = juce::jlimit (0, max14Bit, value);
        return { controller (channel, coarseController, value / 128),
                 controller (channel, fineController, value % 128) };
    }

    /** Truncated toward zero after the scaling, held within the 14-bit range. */
    int truncatedTo14Bit (double scaled)
    {
        return (int) juce::jlimit (0.0, (double) max14Bit, std::trunc (scaled));
    }
}

juce::Array<juce::MidiMessage> makeVolumeMessages (double level, int channel)
{
    const double v = juce::jlimit (0.0, 1.0, level);
    return fourteenBit (channel, 7, 39, truncatedTo14Bit (v * max14Bit));
}

juce::Array<juce::MidiMessage> makePanMessages (double pan, int channel)
{
    const double p = juce::jlimit (-1.0, 1.0, pan);
    return fourteenBit (channel, 10, 42, truncatedTo14Bit (p * 8192.0 + 8192.0));
}

ChannelTuning ChannelTuning::forFrequencyOfA (double hertz)
{
    // A at the frequency puts note 69 at note number E: the channel is tuned by E - 69
    // semitones. The whole semitones go to coarse tuning; fine tuning spans one semitone each
    // way in 8192 steps, so the rest (at most half a semitone) is sent to within 1/16384 of a
    // semitone, and 440 Hz sends exactly 64 and 8192: no deviation.
    ChannelTuning t;
    t.noteNumber = 12.0 * std::log2 (hertz / 13.75) + 9.0;
    const double whole = std::round (t.noteNumber);
    t.coarse = (int) whole - 5;
    t.fine = juce::jlimit (0, max14Bit, 8192 + (int) std::lround ((t.noteNumber - whole) * 8192.0));
    return t;
}

juce::Array<juce::MidiMessage> makeChannelTuningMessages (const ChannelTuning& tuning, int channel)
{
    return { controller (channel, 101, 0),
             controller (channel, 100, 2),
             controller (channel, 6, tuning.coarse),
             controller (channel, 101, 0),
             controller (channel, 100, 1),
             controller (channel, 6, tuning.fine / 128),
             controller (channel, 38, tuning.fine % 128) };
}
