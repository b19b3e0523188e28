#pragma once

#include "daw/engine/StretchedProxy.h"
#include "daw/audiofiles/AudioFileReaders.h"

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

} // namespace daw
