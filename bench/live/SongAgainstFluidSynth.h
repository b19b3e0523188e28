#pragma once

#include "SongPatternClips.h"

#include <optional>
#include <vector>

namespace tembrel::bench
{

/** Milliseconds one side takes with the dense song; negative on failure. */
using SongTimer = double (*) (const juce::File& soundFont, const std::vector<TimedMessage>& pattern, double seconds);

/** The medians of a song benchmark's runs, with the command line they came from. */
struct SongFigures
{
    SongBenchOptions options;
    double fluidSynthAloneMs = 0.0;
    double measuredMs = 0.0;
};

/** Reads the song benchmarks' command line, then times FluidSynth alone rendering both
    synthesisers' notes and the measured side in turn on the same dense pattern. Nothing when the
    command line names no usable SoundFont. */
std::optional<SongFigures> timeSongAgainstFluidSynth (int argc, char** argv, double defaultSeconds,
                                                      double sampleRate, int blockSize, SongTimer measured);

} // namespace tembrel::bench
