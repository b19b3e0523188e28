#include "daw/engine/AudioFileCache.h"
#include "daw/engine/AudioProxyWriter.h"
#include "platform/ProcessId.h"

namespace daw
{

namespace
{
    bool sameRate (double a, double b)   { return std::abs (a - b) < 1.0e-6; }

    /** Changes whenever the file is replaced or edited. */
    juce::String fileIdentity (const juce::File& file)
    {
        return file.getFullPathName() + "|" + juce::String (file.getSize()) + "|"
             + juce::String (file.getLastModificationTime().toMilliseconds());
    }
}

AudioFileCache::AudioFileCache (juce::AudioFormatManager& fm, const juce::File& parentFolder)
    : formatManager (fm),
      // One folder per cache: engines in other processes (or this one) never read or delete a
      // proxy that this one writes.
      proxyFolder (parentFolder.getChildFile ("proxies_" + juce::String ((juce::int64) platform::getOwnProcessId())
                                              + "_" + juce::String (nextCacheNumber())))
{
}

AudioFileCache::~AudioFileCache()
{
    proxyFolder.deleteRecursively();
}

int AudioFileCache::nextCacheNumber()
{
    static std::atomic<int> number { 0 };
    return ++number;
}

juce::File AudioFileCache::getProxyFile (const juce::File& file, double sampleRate) const
{
    const auto hash = juce::String::toHexString (fileIdentity (file).hashCode64());
    return proxyFolder.getChildFile ("proxy_" + file.getFileNameWithoutExtension().retainCharacters (
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-").substring (0, 40)
                                     + "_" + hash + "_" + juce::String ((int) std::lround (sampleRate)) + ".wav");
}

std::shared_ptr<const PlayableAudio> AudioFileCache::getPlayable (const juce::File& file, double sampleRate)
{
    if (sampleRate <= 0 || ! file.existsAsFile())
        return {};

    const auto key = std::make_pair (fileIdentity (file), sampleRate);
    const juce::ScopedLock sl (lock);

    if (auto existing = entries[key].lock())
        return existing;

    auto playable = makePlayable (file, sampleRate);
    entries[key] = playable;
    return playable;
}

std::shared_ptr<const PlayableAudio> AudioFileCache::describe (const juce::File& played, const juce::File& source, bool isProxy)
{
    auto reader = createMappedReader (played);

    if (reader == nullptr || ! holdsAllItsFrames (*reader))
        return {};

    auto result = std::make_shared<PlayableAudio>();
    result->file = played;
    result->source = source;
    result->sampleRate = reader->sampleRate;
    result->numChannels = (int) reader->numChannels;
    result->lengthInSamples = reader->lengthInSamples;
    result->isProxy = isProxy;
    return result;
}

std::shared_ptr<const PlayableAudio> AudioFileCache::makePlayable (const juce::File& file, double sampleRate)
{
    // A PCM WAV or AIFF at the device rate plays as it is.
    if (auto mapped = createMappedReader (file))
    {
        if (! holdsAllItsFrames (*mapped))
            return {};

        if (sameRate (mapped->sampleRate, sampleRate))
            return describe (file, file, false);
    }

    auto reader = createAudioFileReader (formatManager, file);

    if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return {};

    const auto proxy = getProxyFile (file, sampleRate);

    if (! writeAudioProxy (*reader, proxy, sampleRate))
        return {};

    return describe (proxy, file, true);
}

} // namespace daw
