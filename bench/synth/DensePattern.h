#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace tembrel::bench
{

/** One short MIDI message at a time in seconds. */
struct TimedMessage
{
    double time = 0.0;
    int size = 0;
    std::array<juce::uint8, 3> bytes {};
};

/** A dense General MIDI pattern: 16 channels (10 the drums), a program on each melodic channel,
    and a note every eighth of a second on every channel, each a quarter of a second long. About
    256 notes per second, sorted by time. */
std::vector<TimedMessage> makeDensePattern (double seconds);

/** How long FluidSynth alone takes to render the pattern with the SoundFont (in blocks of
    blockSize samples, each message at its exact sample), with the settings the engine's
    synthesiser uses (its reverb and chorus on). Returns milliseconds, or a negative value when
    the file cannot be loaded.
    This is the floor for anything that renders through SoundFont synthesisers. */
double timeFluidSynthRender (const juce::File& soundFont, const std::vector<TimedMessage>& pattern,
                             double seconds, double sampleRate, int blockSize);

} // namespace tembrel::bench
