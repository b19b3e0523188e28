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
    memory whole. A proxy holds exactly what the source decodes to (the length its check counted,
    never what a header claims). Never used by the audio thread. */
class AudioFileCache
{
public:
    /** Proxies go into a folder of this cache's own inside the given one. */
    AudioFileCache (juce::AudioFormatManager&, const juce::File& parentFolder);
    /** Waits for proxies being made, then deletes the proxies this cache made. */
    ~AudioFileCache();

    /** What to play for the file at the rate; null when it cannot be read. Waits for the file's
        check and its proxy when they are not done yet: for renders, which need the sound. */
    std::shared_ptr<const PlayableAudio> getPlayable (const juce::File&, double sampleRate);

    /** As getPlayable, without ever waiting for a proxy: one that is not made yet is made on the
        cache's own thread, and this returns null meanwhile (pending is then set). A file not
        checked yet is checked here first (AudioFileCheck, bounded). For live playback, whose graph
        is built on a thread that requests wait for; it is built again once getNumFinished() moves. */
    std::shared_ptr<const PlayableAudio> getPlayableIfReady (const juce::File&, double sampleRate, bool& pending);

    /** Counts the files made ready on the cache's own thread. */
    int getNumFinished() const noexcept     { return numFinished.load(); }

    /** Where the proxy of the file at the rate lives (made or not). */
    juce::File getProxyFile (const juce::File&, double sampleRate) const;

private:
    struct Entry
    {
        juce::WaitableEvent done { true };
        std::shared_ptr<const PlayableAudio> playable;
    };

    using Key = std::pair<juce::String, double>;

    juce::File proxyFolder;
    juce::CriticalSection lock;
    std::map<Key, std::shared_ptr<Entry>> entries;
    juce::ThreadPool maker { 1 };
    std::atomic<int> numFinished { 0 };

    static int nextCacheNumber();
    std::shared_ptr<Entry> findOrAdd (const Key&, bool& added);
    std::shared_ptr<const PlayableAudio> makePlayable (const juce::File&, double sampleRate);
    static std::shared_ptr<const PlayableAudio> describe (const juce::File& played, const juce::File& source, bool isProxy);
};

} // namespace daw
