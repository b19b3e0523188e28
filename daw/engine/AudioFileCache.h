#pragma once

#include "daw/engine/PlayableAudio.h"

#include <atomic>
#include <map>
#include <memory>

namespace daw
{

/** Finds, for an audio file and a device rate, the file a clip plays from disk: the source itself
    when it is a PCM WAV or AIFF at that rate, otherwise a proxy WAV (read memory-mapped) made once
    in the engine's temporary folder (compressed formats, other rates). Nothing is decoded into
    memory whole. Used on the message thread and by offline renders, never by the audio thread. */
class AudioFileCache
{
public:
    /** Proxies go into a folder of this cache's own inside the given one. */
    AudioFileCache (juce::AudioFormatManager&, const juce::File& parentFolder);
    /** Deletes the proxies this cache made. */
    ~AudioFileCache();

    /** What to play for the file at the rate; null when it cannot be read. May take a while the
        first time a proxy is needed (it is written then). */
    std::shared_ptr<const PlayableAudio> getPlayable (const juce::File&, double sampleRate);

    /** Where the proxy of the file at the rate lives (made or not). */
    juce::File getProxyFile (const juce::File&, double sampleRate) const;

private:
    juce::AudioFormatManager& formatManager;
    juce::File proxyFolder;
    juce::CriticalSection lock;
    std::map<std::pair<juce::String, double>, std::weak_ptr<const PlayableAudio>> entries;

    static int nextCacheNumber();
    std::shared_ptr<const PlayableAudio> makePlayable (const juce::File&, double sampleRate);
    static std::shared_ptr<const PlayableAudio> describe (const juce::File& played, const juce::File& source, bool isProxy);
};

} // namespace daw
