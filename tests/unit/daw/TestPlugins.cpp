/*
 * Defines the two test plugins declared in the header and a function that adds both types to an
 * engine's plugin manager. The sine synth walks each render block one sample at a time. Before
 * each sample it passes every MIDI message whose timestamp has been reached to handle, which
 * updates the sounding notes and the note counters. It then sums one sine per sounding note into
 * every output channel, and records the edit time of the first note-on it accepted.
 */
#include "TestPlugins.h"

namespace daw::test
{

const char* SineSynth::xmlTypeName = "testSineSynth";
const char* GainPlugin::xmlTypeName = "testGain";

void SineSynth::handle (const juce::uint8* data, int size)
{
    if (size < 3 && (data[0] & 0xf0) != 0xc0)
        return;

    const int channel = (data[0] & 0x0f) + 1;
    // wanted is 0 for any channel; otherwise messages on other channels (1 to 16) are ignored.
    if (wanted != 0 && channel != wanted)
        return;

    const int type = data[0] & 0xf0;

    // A note-on with velocity 0 falls through to the next branch and counts as a note-off.
    if (type == 0x90 && data[2] > 0)
    {
        sounding[data[1]] = true;
        ++numNoteOns;
    }
    else if (type == 0x80 || type == 0x90)
    {
        sounding[data[1]] = false;
        ++numNoteOffs;
    }
    else if (type == 0xb0 && (data[1] == 123 || data[1] == 120))
        sounding.fill (false);
}

void SineSynth::applyToBuffer (const PluginRenderContext& c)
{
    auto& midi = *c.bufferForMidiMessages;
    int messageIndex = 0;

    for (int i = 0; i < c.bufferNumSamples; ++i)
    {
        const int sample = c.bufferStartSample + i;

        // Timestamps are compared with positions in the destination buffer, so a message stamped
        // at sample 10 sounds from sample 10 onward.
        while (messageIndex < midi.size() && midi[messageIndex].timeStamp <= sample)
        {
            const auto* data = midi.getRawData (messageIndex);

            if (firstNoteOnTime < 0 && midi[messageIndex].size == 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0)
            {
                handle (data, midi[messageIndex].size);

                // Checked after handle so a note-on on an unwanted channel is not recorded. For
                // example, i = 480 at 48000 Hz gives editTime + 0.01.
                if (sounding[data[1]])
                    firstNoteOnTime = c.editTime + i / sampleRate;
            }
            else
            {
                handle (data, midi[messageIndex].size);
            }

            ++messageIndex;
        }

        float value = 0.0f;

        for (int note = 0; note < 128; ++note)
        {
            if (! sounding[(size_t) note])
                continue;

            // Note 69 gives 440 Hz and note 81 gives 880 Hz.
            const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            value += 0.25f * (float) std::sin (phases[(size_t) note]);
            phases[(size_t) note] += juce::MathConstants<double>::twoPi * hz / sampleRate;
        }

        // setSample overwrites, so the synth replaces whatever the buffer held with the same value
        // on each channel.
        for (int ch = 0; ch < c.destBuffer->getNumChannels(); ++ch)
            c.destBuffer->setSample (ch, sample, value);
    }
}

void registerTestPlugins (Engine& engine)
{
    engine.getPluginManager().createBuiltInType<SineSynth>();
    engine.getPluginManager().createBuiltInType<GainPlugin>();
}

} // namespace daw::test
