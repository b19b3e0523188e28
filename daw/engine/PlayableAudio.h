#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace daw
{

/** A file that audio clips can play straight from disk at one sample rate: a PCM WAV or AIFF whose
    rate is that rate, either the clip's own source or a proxy made from it. Immutable, shared by
    every graph that plays it. */
struct PlayableAudio
{
    juce::File file;                 // the file read while playing
    juce::File source;               // the clip's own file
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 lengthInSamples = 0;
    bool isProxy = false;
};

/** A reader of the file by the format its extension names, or else by the first format that reads
    its content (an Ogg Vorbis file named .oga, say); null when none can. */
std::unique_ptr<juce::AudioFormatReader> createAudioFileReader (juce::AudioFormatManager&, const juce::File&);

/** A memory-mapped reader of a PCM WAV or AIFF file (nothing mapped yet), or null when the file is
    neither or cannot be parsed. */
std::unique_ptr<juce::MemoryMappedAudioFormatReader> createMappedReader (const juce::File&);

/** True when every sample frame the reader announces is really in the file (a truncated file
    announces more than it holds). Maps only the last frame. */
bool holdsAllItsFrames (juce::MemoryMappedAudioFormatReader&);

} // namespace daw
