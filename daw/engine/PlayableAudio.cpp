/*
 * Opens audio files for playback. createAudioFileReader returns a general reader from the format
 * manager, and falls back to reading a stream of the file. createMappedReader returns
 * memory-mapped WAV or AIFF readers, kept only when the samples are plain integer or 32-bit float
 * PCM. holdsAllItsFrames checks that a mapped file really reaches the length its header gives.
 */
#include "daw/engine/PlayableAudio.h"

namespace daw
{

namespace
{
    /** Only sample layouts the mapped readers convert. */
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> keepIfPlainPcm (juce::MemoryMappedAudioFormatReader* r)
    {
        // Ownership is taken first, so a rejected reader is deleted on every early return.
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (r);

        if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0)
            return {};

        const auto bits = reader->bitsPerSample;
        // Float data passes only at 32 bits, and integer data at 8, 16, 24 or 32 bits, so a 64-bit
        // float file gives null.
        const bool plain = reader->usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        return plain ? std::move (reader) : nullptr;
    }
}

std::unique_ptr<juce::AudioFormatReader> createAudioFileReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    if (auto* reader = formats.createReaderFor (file))
        return std::unique_ptr<juce::AudioFormatReader> (reader);

    // Tried only when the file-based call gives nothing; it is null when no registered format
    // accepts the stream.
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file.createInputStream()));
}

std::unique_ptr<juce::MemoryMappedAudioFormatReader> createMappedReader (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    // A file with an AIFF extension goes only to the AIFF reader. Any other file tries WAV first
    // and then AIFF, so a misnamed AIFF still opens.
    if (file.hasFileExtension ("aif;aiff;aifc"))
        return keepIfPlainPcm (aiff.createMemoryMappedReader (file));

    if (auto reader = keepIfPlainPcm (wav.createMemoryMappedReader (file)))
        return reader;

    return keepIfPlainPcm (aiff.createMemoryMappedReader (file));
}

bool holdsAllItsFrames (juce::MemoryMappedAudioFormatReader& reader)
{
    const auto length = reader.lengthInSamples;

    // A negative length fails, and an empty file counts as whole because there is no frame to map.
    if (length <= 0)
        return length == 0;

    // Only the final frame is mapped: a length of 1000 maps [999, 1000). A truncated file cannot
    // map it, so the check fails.
    const juce::Range<juce::int64> lastFrame (length - 1, length);
    return reader.mapSectionOfFile (lastFrame) && reader.getMappedSection().contains (lastFrame);
}

} // namespace daw
