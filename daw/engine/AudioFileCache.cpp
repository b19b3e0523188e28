#include "daw/engine/AudioFileCache.h"

namespace daw
{

std::shared_ptr<const DecodedAudio> AudioFileCache::getDecoded (const juce::File& file, double sampleRate)
{
    const auto key = std::make_pair (file.getFullPathName() + "@" + juce::String (file.getLastModificationTime().toMilliseconds()),
                                     sampleRate);
    const juce::ScopedLock sl (lock);

    if (auto existing = entries[key].lock())
        return existing;

    auto decoded = decode (file, sampleRate);
    entries[key] = decoded;
    return decoded;
}

std::shared_ptr<const DecodedAudio> AudioFileCache::decode (const juce::File& file, double sampleRate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr || reader->sampleRate <= 0 || sampleRate <= 0)
        return {};

    const auto numChannels = (int) juce::jlimit (1u, 2u, reader->numChannels);
    const auto sourceLength = (int) reader->lengthInSamples;

    juce::AudioBuffer<float> source (numChannels, juce::jmax (1, sourceLength));
    source.clear();
    reader->read (&source, 0, sourceLength, 0, true, numChannels > 1);

    auto result = std::make_shared<DecodedAudio>();
    result->sampleRate = sampleRate;

    if (std::abs (reader->sampleRate - sampleRate) < 1.0e-6)
    {
        result->buffer = std::move (source);
        return result;
    }

    // Lagrange interpolation, as new clips use by default.
    const double ratio = reader->sampleRate / sampleRate;
    const auto destLength = (int) std::ceil (sourceLength / ratio);
    result->buffer.setSize (numChannels, juce::jmax (1, destLength));
    result->buffer.clear();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, source.getReadPointer (ch), result->buffer.getWritePointer (ch),
                              destLength, sourceLength, 0);
    }

    return result;
}

} // namespace daw
