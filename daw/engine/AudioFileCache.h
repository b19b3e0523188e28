#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <memory>

namespace daw
{

/** Audio a wave clip plays, decoded into memory at one sample rate. Immutable once made, so the
    audio thread reads it freely; shared between graphs so a rebuild does not decode again. */
struct DecodedAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

/** Decodes audio files into memory (converting their sample rate) and keeps them while any graph
    holds them. Used on the message thread and by offline renders, never by the audio thread. */
class AudioFileCache
{
public:
    explicit AudioFileCache (juce::AudioFormatManager& fm) : formatManager (fm) {}

    /** The whole file at the given rate; null when it cannot be read. */
    std::shared_ptr<const DecodedAudio> getDecoded (const juce::File&, double sampleRate);

private:
    juce::AudioFormatManager& formatManager;
    juce::CriticalSection lock;
    std::map<std::pair<juce::String, double>, std::weak_ptr<const DecodedAudio>> entries;

    std::shared_ptr<const DecodedAudio> decode (const juce::File&, double sampleRate);
};

} // namespace daw
