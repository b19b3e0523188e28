#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace daw
{

/** The one way the engine opens an audio file that came from outside (a client, a clip state, a
    sampler sound) for decoding. Null unless the path is a regular, readable file whose first read
    in the checker's child process passed (AudioFileCheck: on first sight of a file the call
    blocks for that check, for a bounded time; later calls find the verdict kept).

    The reader decodes with libsndfile (SndfileAudioFormat), whatever the file's extension says:
    WAV, AIFF, FLAC, Ogg Vorbis or MPEG audio, by content. It delivers floats (usesFloatingPointData),
    with non-finite samples read as silence; lengthInSamples is what the check found the file to
    hold (for compressed files, the frames that really decode, never the header's claim); reads
    before 0 or past the end give silence; any frame can be read at any time (it seeks). One
    thread at a time, never the audio thread (decoders may allocate). The format manager argument
    is not consulted: every file is read by the same safe formats. */
std::unique_ptr<juce::AudioFormatReader> createAudioFileReader (const juce::File&);
std::unique_ptr<juce::AudioFormatReader> createAudioFileReader (juce::AudioFormatManager&, const juce::File&);

/** A memory-mapped reader of a PCM WAV or AIFF file (nothing mapped yet), or null when the file is
    neither, cannot be parsed, or is not a regular file (never opened then). It parses with JUCE's
    readers, so a file from outside meets it only in the checker's child. */
std::unique_ptr<juce::MemoryMappedAudioFormatReader> createMappedReader (const juce::File&);

/** True when every sample frame the reader announces is really in the file (a truncated file
    announces more than it holds). Maps only the last frame. */
bool holdsAllItsFrames (juce::MemoryMappedAudioFormatReader&);

} // namespace daw
