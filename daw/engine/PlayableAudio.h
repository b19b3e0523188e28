#pragma once

#include "daw/audiofiles/AudioFileReaders.h"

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

} // namespace daw
