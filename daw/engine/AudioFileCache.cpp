#include "daw/engine/AudioFileCache.h"
#include "daw/audiofiles/RegularFile.h"
#include "platform/ProcessId.h"

namespace daw
{

namespace
{
    /** Proxies are made two at a time, below the priority of anything that plays. */
    constexpr int numProxyMakers = 2;

    juce::String legalPart (const juce::File& file)
    {
        return file.getFileNameWithoutExtension()
                   .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-")
                   .substring (0, 40);
    }
}

//==============================================================================
class AudioFileCache::ProxyJob : public juce::ThreadPoolJob
{
public:
    explicit ProxyJob (std::shared_ptr<StretchedProxy> p)
        : juce::ThreadPoolJob ("stretched proxy"), proxy (std::move (p))
    {
    }

    JobStatus runJob() override
    {
        // The source is decoded only by the engine's reader of checked files.
        const bool made = writeStretchedProxy (proxy->recipe, createAudioFileReader (proxy->recipe.source),
                                               proxy->file, [this] { return shouldExit(); });

        if (! made && ! shouldExit())
            juce::Logger::writeToLog ("Could not make the stretched proxy of " + proxy->recipe.source.getFullPathName());

        proxy->finish (made);
        return jobHasFinished;
    }

private:
    std::shared_ptr<StretchedProxy> proxy;
};

//==============================================================================
AudioFileCache::AudioFileCache (const juce::File& parentFolder)
    : // One folder per cache: engines in other processes (or this one) never read or delete a
      // proxy that this one writes.
      proxyFolder (parentFolder.getChildFile ("proxies_" + juce::String ((juce::int64) platform::getOwnProcessId())
                                              + "_" + juce::String (nextCacheNumber()))),
      proxyMakers (numProxyMakers, 0, juce::Thread::Priority::low)
{
}

AudioFileCache::~AudioFileCache()
{
    // A check runs to its end (it is bounded); one not started yet is dropped.
    checker.removeAllJobs (true, -1);

    // A proxy being made stops at its next piece and leaves no file.
    proxyMakers.removeAllJobs (true, 30000);

    // Those that never started are finished as failed, so that nothing waits for them.
    for (auto& [recipe, proxy] : proxies)
        if (! proxy.making->isFinished())
            proxy.making->finish (false);

    proxyFolder.deleteRecursively();
}

int AudioFileCache::nextCacheNumber()
{
    static std::atomic<int> number { 0 };
    return ++number;
}

std::shared_ptr<const PlayableAudio> AudioFileCache::getPlayable (const juce::File& file)
{
    // A path that is no regular file is refused at once, without a check or an open.
    if (whyNotARegularFile (file).isNotEmpty())
        return {};

    return describe (file, AudioFileCheck::check (file));
}

std::shared_ptr<const PlayableAudio> AudioFileCache::getPlayableIfReady (const juce::File& file, bool& pending)
{
    pending = false;

    if (whyNotARegularFile (file).isNotEmpty())
        return {};

    if (const auto verdict = AudioFileCheck::findVerdict (file))
        return describe (file, *verdict);

    pending = true;
    const auto identity = fileIdentity (file);
    const juce::ScopedLock sl (lock);

    if (checking.insert (identity).second)
    {
        checker.addJob ([this, file, identity]
        {
            AudioFileCheck::check (file);

            {
                const juce::ScopedLock l (lock);
                checking.erase (identity);
            }

            ++numFinished;
        });
    }

    return {};
}

std::shared_ptr<const PlayableAudio> AudioFileCache::describe (const juce::File& file, const AudioFileVerdict& verdict)
{
    if (! verdict.ok || verdict.lengthInSamples <= 0 || verdict.sampleRate <= 0 || verdict.numChannels <= 0)
        return {};

    const auto key = fileIdentity (file);
    const juce::ScopedLock sl (lock);

    if (auto existing = entries[key].lock())
        return existing;

    // Files no clip plays any more are forgotten.
    for (auto it = entries.begin(); it != entries.end();)
        it = it->second.expired() && it->first != key ? entries.erase (it) : std::next (it);

    // The check counted what the file holds: the clip plays that much, whatever its header says.
    auto result = std::make_shared<PlayableAudio>();
    result->file = file;
    result->source = file;
    result->sampleRate = verdict.sampleRate;
    result->numChannels = verdict.numChannels;
    result->lengthInSamples = verdict.lengthInSamples;
    entries[key] = result;
    return result;
}

juce::File AudioFileCache::getProxyFile (const StretchRecipe& recipe) const
{
    const auto hash = juce::String::toHexString (recipe.describe().hashCode64());
    return proxyFolder.getChildFile ("stretched_" + legalPart (recipe.source) + "_" + hash + ".wav");
}

std::shared_ptr<const PlayableAudio> AudioFileCache::getStretchedProxy (const StretchRecipe& recipe)
{
    const auto key = recipe.describe();
    const juce::ScopedLock sl (lock);

    if (auto found = proxies.find (key); found != proxies.end())
        return found->second.playable;

    auto proxy = std::make_shared<StretchedProxy> (recipe, getProxyFile (recipe));

    auto playable = std::make_shared<PlayableAudio>();
    playable->file = proxy->file;
    playable->source = recipe.source;
    playable->sampleRate = recipe.sampleRate;
    playable->numChannels = recipe.numChannels;
    playable->lengthInSamples = recipe.outputLength;
    playable->isProxy = true;
    playable->proxy = proxy;

    proxyMakers.addJob (new ProxyJob (proxy), true);
    proxies[key] = { proxy, playable };
    return playable;
}

} // namespace daw
