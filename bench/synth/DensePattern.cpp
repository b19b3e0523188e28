/*
 * Builds a time-sorted list of MIDI messages and times how long FluidSynth takes to render it. The
 * renderer walks the pattern with a single index across all blocks. It sends every message due at
 * or before the current sample, then renders only up to the next message's sample, so each message
 * takes effect at its exact sample inside the block.
 */
#include "DensePattern.h"

#include <fluidsynth.h>

#include <algorithm>

namespace tembrel::bench
{

std::vector<TimedMessage> makeDensePattern (double seconds)
{
    std::vector<TimedMessage> pattern;
    constexpr double step = 0.125, noteLength = 0.25;

    for (int channel = 0; channel < 16; ++channel)
    {
        // Channel 9 (the drums) gets no program change. The others get channel * 7 mod 128; for
        // example, channel 5 gets program 35.
        if (channel != 9)
            pattern.push_back ({ 0.0, 2, { (juce::uint8) (0xc0 | channel), (juce::uint8) (channel * 7 % 128), 0 } });

        // A note is kept only if its note-off falls before the end. For 60 s that means n from 0
        // to 477, so 478 notes per channel and 7648 in all.
        for (int n = 0; n * step + noteLength < seconds; ++n)
        {
            // Drum keys run from 35 to 80 and melodic keys from 36 to 83.
            auto key = channel == 9 ? 35 + (n * 5 + channel) % 46
                                    : 36 + (n * 7 + channel * 3) % 48;
            // The 1 ms per channel keeps channels off the same instant. For example, channel 3's
            // note at n = 2 starts at 0.253 s.
            auto time = n * step + channel * 0.001;
            pattern.push_back ({ time, 3, { (juce::uint8) (0x90 | channel), (juce::uint8) key, 100 } });
            pattern.push_back ({ time + noteLength, 3, { (juce::uint8) (0x80 | channel), (juce::uint8) key, 0 } });
        }
    }

    // The stable sort keeps equal times in insertion order, so a channel's program change at 0.0
    // stays ahead of its first note-on.
    std::stable_sort (pattern.begin(), pattern.end(), [] (auto& a, auto& b) { return a.time < b.time; });
    return pattern;
}

namespace
{
    void send (fluid_synth_t* synth, const TimedMessage& m)
    {
        // The low nibble of the status byte is the channel and the high nibble is the message
        // type. Other types are ignored.
        auto channel = m.bytes[0] & 0x0f;

        switch (m.bytes[0] & 0xf0)
        {
            case 0x90:  fluid_synth_noteon (synth, channel, m.bytes[1], m.bytes[2]); break;
            case 0x80:  fluid_synth_noteoff (synth, channel, m.bytes[1]); break;
            case 0xc0:  fluid_synth_program_change (synth, channel, m.bytes[1]); break;
            default:    break;
        }
    }
}

double timeFluidSynthRender (const juce::File& soundFont, const std::vector<TimedMessage>& pattern,
                             double seconds, double sampleRate, int blockSize)
{
    auto* settings = new_fluid_settings();
    // Only this thread calls the synth, so FluidSynth's locking is turned off.
    fluid_settings_setint (settings, "synth.threadsafe-api", 0);
    fluid_settings_setint (settings, "synth.polyphony", 64);
    fluid_settings_setnum (settings, "synth.sample-rate", sampleRate);
    auto* synth = new_fluid_synth (settings);

    double elapsed = -1.0;

    // If loading fails, no rendering happens and the result stays at -1.
    if (fluid_synth_sfload (synth, soundFont.getFullPathName().toRawUTF8(), 1) != FLUID_FAILED)
    {
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        // For 60 s at 48 kHz this is 2,880,000 samples, which is exactly 5625 blocks of 512.
        auto totalSamples = (juce::int64) (seconds * sampleRate);
        size_t next = 0;

        auto start = juce::Time::getMillisecondCounterHiRes();

        for (juce::int64 blockStart = 0; blockStart < totalSamples; blockStart += blockSize)
        {
            auto blockEnd = std::min (totalSamples, blockStart + blockSize);
            auto position = blockStart;

            while (position < blockEnd)
            {
                // A message's sample is its time times the rate, truncated. For example, 0.253 s
                // gives 12144, which lies 368 samples into the block that starts at 11776.
                for (; next < pattern.size() && (juce::int64) (pattern[next].time * sampleRate) <= position; ++next)
                    send (synth, pattern[next]);

                auto until = blockEnd;
                if (next < pattern.size())
                    until = std::min (until, std::max (position + 1, (juce::int64) (pattern[next].time * sampleRate)));

                auto offset = (int) (position - blockStart);
                // Left and right are written from the same offset with stride 1, and both buffers
                // are reused for every block.
                fluid_synth_write_float (synth, (int) (until - position), left.data(), offset, 1, right.data(), offset, 1);
                position = until;
            }
        }

        elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    }

    // The synth is deleted before the settings it was created with.
    delete_fluid_synth (synth);
    delete_fluid_settings (settings);
    return elapsed;
}

} // namespace tembrel::bench
