#pragma once

#include "daw/engine/PlayableAudio.h"
#include "daw/audiofiles/AudioFileCheck.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>

namespace daw
{

/** Finds what a clip plays: its own audio file, described from its check (AudioFileCheck: the
    file's first read, in a child process; any format the engine reads, with the length the check
    counted, never what a header claims; the clip decodes it with the engine's reader and converts
    it to the device rate as it plays, so nothing is copied), or a time-stretched proxy of it, made
    on threads of the cache's own in a folder of its own inside the engine's temporary folder and
    kept until the cache goes. Never used by the audio thread. */
class AudioFileCache
{
public:
    /** Proxies go into a folder of this cache's own inside the given one. */
    explicit AudioFileCache (const juce::File& parentFolder);
    /** Stops the checks and proxies being made and deletes the proxies made. */
    ~AudioFileCache();

    /** The file as clips play it; null when it cannot be read as audio. Waits for the file's
        check when it has not been checked yet (bounded): for renders and views. */
    std::shared_ptr<const PlayableAudio> getPlayable (const juce::File&);

    /** As getPlayable, without ever waiting: a file not checked yet is checked on the cache's own
        thread, and this returns null meanwhile (pending is then set). For live playback, whose
        graph is built on a thread that requests wait for; it is built again once
        getNumFinished() moves. */
    std::shared_ptr<const PlayableAudio> getPlayableIfReady (const juce::File&, bool& pending);

    /** Counts the checks finished on the cache's own thread. */
    int getNumFinished() const noexcept     { return numFinished.load(); }

    /** The proxy of the recipe: the same one for every request of the same recipe, started on the
        cache's threads the first time. Its `proxy` says when the file is there. */
    std::shared_ptr<const PlayableAudio> getStretchedProxy (const StretchRecipe&);

    /** Where the proxy of the recipe lives (made or not). */
    juce::File getProxyFile (const StretchRecipe&) const;

private:
    class ProxyJob;

    juce::File proxyFolder;
    juce::CriticalSection lock;
    std::map<juce::String, std::weak_ptr<const PlayableAudio>> entries;     // by file identity
    std::set<juce::String> checking;                                        // by file identity
    juce::ThreadPool checker { 1 };
    std::atomic<int> numFinished { 0 };

    struct Proxy
    {
        std::shared_ptr<StretchedProxy> making;
        std::shared_ptr<const PlayableAudio> playable;
    };

    std::map<juce::String, Proxy> proxies;      // by recipe
    juce::ThreadPool proxyMakers;

    static int nextCacheNumber();
    std::shared_ptr<const PlayableAudio> describe (const juce::File&, const AudioFileVerdict&);
};

} // namespace daw
