#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** The kinds of audio file the engine reads. */
enum class AudioContent
{
    none,
    wav,        // RIFF or RF64 with a WAVE form
    aiff,       // FORM with an AIFF or AIFC form
    flac,       // native FLAC stream
    oggVorbis,  // Ogg whose first packet opens a Vorbis stream
    mpeg        // MPEG audio (MP3 and its layers I and II)
};

/** What the file's first bytes show it to be, by a strict check of each format's own marks: the
    extension plays no part, so a file that is not audio is never handed to a decoder to guess at.
    MPEG audio, which has no file header, counts only when (after any ID3v2 tags) it starts with
    three consistent frame headers in a row, or with fewer that end the file. Reads from the
    stream's start and leaves its position there. */
AudioContent identifyAudioContent (juce::InputStream&);

/** The format's name in refusals and logs ("WAV", "FLAC", ...). */
const char* describe (AudioContent);

} // namespace daw
