/*
 * Parses the command line, builds one dense pattern and times FluidSynth alone against the given
 * timer on that same pattern.
 */
#include "SongAgainstFluidSynth.h"
#include "SideBySide.h"

namespace tembrel::bench
{

std::optional<SongFigures> timeSongAgainstFluidSynth (int argc, char** argv, double defaultSeconds,
                                                      double sampleRate, int blockSize, SongTimer measured)
{
    const auto options = parseSongBenchOptions (argc, argv, defaultSeconds);

    if (! options)
        return std::nullopt;

    const auto& soundFont = options->soundFont;
    const auto seconds = options->seconds;
    const auto pattern = makeDensePattern (seconds);

    // The first lambda's median becomes fluidSynthAloneMs and the second's becomes measuredMs,
    // following the order of SongFigures' fields; the first lambda is FluidSynth alone.
    const auto medians = mediansTakenInTurn (options->runs,
        [&] { return timeFluidSynthAloneForSong (soundFont, pattern, seconds, sampleRate, blockSize); },
        [&] { return measured (soundFont, pattern, seconds); });

    return SongFigures { *options, medians.first, medians.second };
}

} // namespace tembrel::bench
