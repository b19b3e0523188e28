#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** Makes the lengths in a RIFF/WAVE file's header agree with what the file really holds: the
    "data" chunk is cut to the whole sample frames present (the file is truncated after them) and
    the RIFF size is set to match. A recording whose last writes failed (disk full) can count
    bytes that never reached the disk; after this every reader sees exactly what is there.
    Returns the number of sample frames the file then holds, or -1 when it is not a WAV file
    this can read or mend.

    With `dataRunsToEndOfFile`, every whole frame after the "data" chunk's start counts, whatever
    the header claims: for a file whose "data" chunk is its last, written by a recording whose
    header on disk may be older than the audio written after it. */
juce::int64 makeWavLengthsMatchFile (const juce::File& wavFile, bool dataRunsToEndOfFile = false);

} // namespace daw
