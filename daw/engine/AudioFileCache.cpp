#include "daw/engine/AudioFileCache.h"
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
    ProxyJob (juce::AudioFormatManager& fm, std::shared_ptr<StretchedProxy> p)
        : juce::ThreadPoolJob ("stretched proxy"), formatManager (fm), proxy (std::move (p))
    {
    }

    JobStatus runJob() override
    {
        const bool made = writeStretchedProxy (proxy->recipe, createAudioFileReader (formatManager, proxy->recipe.source),
                                               proxy->file, [this] { return shouldExit(); });

        if (! made && ! shouldExit())
            juce::Logger::writeToLog ("Could not make the stretched proxy of " + proxy->recipe.source.getFullPathName());

        proxy->finish (made);
        return jobHasFinished;
    }

private:
    juce::AudioFormatManager& formatManager;
    std::shared_ptr<StretchedProxy> proxy;
};

//==============================================================================
AudioFileCache::AudioFileCache (juce::AudioFormatManager& fm, const juce::File& parentFolder)
    : formatManager (fm),
      // One folder per cache: engines in other processes (or this one) never read or delete a
      // proxy that this one writes.
      proxyFolder (parentFolder.getChildFile ("proxies_" + juce::String ((juce::int64) platform::getOwnProcessId())
                                              + "_" + juce::String (nextCacheNumber()))),
      proxyMakers (numProxyMakers, 0, juce::Thread::Priority::low)
{
}

AudioFileCache::~AudioFileCache()
{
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

juce::String AudioFileCache::fileIdentity (const juce::File& file)
{
    return file.getFullPathName() + "|" + juce::String (file.getSize()) + "|"
         + juce::String (file.getLastModificationTime().toMilliseconds());
}

std::shared_ptr<const PlayableAudio> AudioFileCache::getPlayable (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto key = fileIdentity (file);
    const juce::ScopedLock sl (lock);

    if (auto existing = entries[key].lock())
        return existing;

    auto playable = describe (file);
    entries[key] = playable;
    return playable;
}

std::shared_ptr<const PlayableAudio> AudioFileCache::describe (const juce::File& file)
{
    // A WAV or AIFF whose data ends before the frames its header announces was cut short.
    if (auto mapped = createMappedReader (file))
        if (! holdsAllItsFrames (*mapped))
            return {};

    auto reader = createAudioFileReader (formatManager, file);

    if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return {};

    auto result = std::make_shared<PlayableAudio>();
    result->file = file;
    result->source = file;
    result->sampleRate = reader->sampleRate;
    result->numChannels = (int) reader->numChannels;
    result->lengthInSamples = reader->lengthInSamples;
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

    proxyMakers.addJob (new ProxyJob (formatManager, proxy), true);
    proxies[key] = { proxy, playable };
    return playable;
}

} // namespace daw
