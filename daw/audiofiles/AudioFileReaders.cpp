/*
 * Opens audio files for the engine. createAudioFileReader first gets the file's verdict from
 * AudioFileCheck::check, which may block for a child's run, then reopens the file through
 * SndfileAudioFormat. It keeps the reader only when its format, channels and rate match the
 * verdict, and gives it the verdict's length. createMappedReader and holdsAllItsFrames serve
 * uncompressed WAV and AIFF files read through memory maps.
 */
#include "daw/audiofiles/AudioFileReaders.h"
#include "daw/audiofiles/AudioFileCheck.h"
#include "daw/audiofiles/RegularFile.h"
#include "daw/audiofiles/SndfileAudioFormat.h"

namespace daw
{

namespace
{
    /** Only sample layouts the mapped readers convert. */
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> keepIfPlainPcm (juce::MemoryMappedAudioFormatReader* r)
    {
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (r);

        if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0)
            return {};

        const auto bits = reader->bitsPerSample;
        // Float data must be 32-bit; integer data 8, 16, 24 or 32 bits. Any other layout, such as
        // 12-bit, gives no reader.
        const bool plain = reader->usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        return plain ? std::move (reader) : nullptr;
    }
}

std::unique_ptr<juce::AudioFormatReader> createAudioFileReader (const juce::File& file)
{
    const auto verdict = AudioFileCheck::check (file);

    if (! verdict.ok)
        return {};

    juce::String whyNot;
    AudioContent content;
    auto reader = SndfileAudioFormat::open (openRegularFile (file, whyNot), content, whyNot);

    // The file was replaced by another since its check: not read until checked again.
    if (reader == nullptr || content != verdict.content || (int) reader->numChannels != verdict.numChannels
         || std::abs (reader->sampleRate - verdict.sampleRate) > 1.0e-6)
        return {};

    // The verdict's length replaces the header's, so reads stop at the frames that decode or that
    // the file holds.
    reader->lengthInSamples = verdict.lengthInSamples;
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> createAudioFileReader (juce::AudioFormatManager&, const juce::File& file)
{
    // The format manager is not used; every file goes through the same check.
    return createAudioFileReader (file);
}

std::unique_ptr<juce::MemoryMappedAudioFormatReader> createMappedReader (const juce::File& file)
{
    // JUCE's readers open the path themselves, which blocks on a FIFO.
    if (whyNotARegularFile (file).isNotEmpty())
        return {};

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    // Files named as AIFF try only the AIFF reader; any other file tries WAV first, then AIFF.
    if (file.hasFileExtension ("aif;aiff;aifc"))
        return keepIfPlainPcm (aiff.createMemoryMappedReader (file));

    if (auto reader = keepIfPlainPcm (wav.createMemoryMappedReader (file)))
        return reader;

    return keepIfPlainPcm (aiff.createMemoryMappedReader (file));
}

bool holdsAllItsFrames (juce::MemoryMappedAudioFormatReader& reader)
{
    const auto length = reader.lengthInSamples;

    // A negative length gives false; zero gives true, since no frame can be missing.
    if (length <= 0)
        return length == 0;

    const juce::Range<juce::int64> lastFrame (length - 1, length);
    // True only when the last frame can be mapped and the mapped section covers it, so a file that
    // ends before its last frame fails.
    return reader.mapSectionOfFile (lastFrame) && reader.getMappedSection().contains (lastFrame);
}

} // namespace daw
