#pragma once

#include "daw/engine/StretchedProxy.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace daw
{

/** A file that audio clips play from disk: the clip's own file in any format the engine reads
    (decoded and converted to the device rate as it plays), or a time-stretched proxy made from
    it. Immutable, shared by every graph that plays it. */
struct PlayableAudio
{
    juce::File file;                 // the file read while playing
    juce::File source;               // the clip's own file
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 lengthInSamples = 0;
    bool isProxy = false;

    /** For a proxy: its making, which says when the file is there to be read. */
    std::shared_ptr<const StretchedProxy> proxy;

    bool isReadyToPlay() const noexcept   { return proxy == nullptr || proxy->isReady(); }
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
