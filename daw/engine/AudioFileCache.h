#pragma once

#include "daw/engine/PlayableAudio.h"

#include <atomic>
#include <map>
#include <memory>

namespace daw
{

/** Finds what a clip plays: its own audio file, described once (any format the engine reads; the
    clip decodes and converts it to the device rate as it plays, so nothing is copied), or a
    time-stretched proxy of it, made on threads of the cache's own in a folder of its own inside
    the engine's temporary folder and kept until the cache goes. Used on the message thread and by
    offline renders, never by the audio thread. */
class AudioFileCache
{
public:
    /** Proxies go into a folder of this cache's own inside the given one. */
    AudioFileCache (juce::AudioFormatManager&, const juce::File& parentFolder);
    /** Stops the proxies being made and deletes the ones made. */
    ~AudioFileCache();

    /** The file as clips play it; null when it cannot be read as audio. */
    std::shared_ptr<const PlayableAudio> getPlayable (const juce::File&);

    /** The proxy of the recipe: the same one for every request of the same recipe, started on the
        cache's threads the first time. Its `proxy` says when the file is there. */
    std::shared_ptr<const PlayableAudio> getStretchedProxy (const StretchRecipe&);

    /** Where the proxy of the recipe lives (made or not). */
    juce::File getProxyFile (const StretchRecipe&) const;

    juce::AudioFormatManager& getFormatManager() const noexcept   { return formatManager; }

    /** Changes whenever the file is replaced or edited. */
    static juce::String fileIdentity (const juce::File&);

private:
    class ProxyJob;

    juce::AudioFormatManager& formatManager;
    juce::File proxyFolder;
    juce::CriticalSection lock;
    std::map<juce::String, std::weak_ptr<const PlayableAudio>> entries;

    struct Proxy
    {
        std::shared_ptr<StretchedProxy> making;
        std::shared_ptr<const PlayableAudio> playable;
    };

    std::map<juce::String, Proxy> proxies;      // by recipe
    juce::ThreadPool proxyMakers;

    static int nextCacheNumber();
    std::shared_ptr<const PlayableAudio> describe (const juce::File&);
};

} // namespace daw
