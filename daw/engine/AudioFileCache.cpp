#include "daw/engine/AudioFileCache.h"
#include "daw/engine/AudioProxyWriter.h"
#include "daw/audiofiles/AudioFileCheck.h"
#include "daw/audiofiles/RegularFile.h"
#include "platform/ProcessId.h"

namespace daw
{

namespace
{
    bool sameRate (double a, double b)   { return std::abs (a - b) < 1.0e-6; }
}

AudioFileCache::AudioFileCache (juce::AudioFormatManager&, const juce::File& parentFolder)
    : // One folder per cache: engines in other processes (or this one) never read or delete a
      // proxy that this one writes.
      proxyFolder (parentFolder.getChildFile ("proxies_" + juce::String ((juce::int64) platform::getOwnProcessId())
                                              + "_" + juce::String (nextCacheNumber())))
{
}

AudioFileCache::~AudioFileCache()
{
    maker.removeAllJobs (true, -1);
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

std::shared_ptr<AudioFileCache::Entry> AudioFileCache::findOrAdd (const Key& key, bool& added)
{
    const juce::ScopedLock sl (lock);
    auto& entry = entries[key];
    added = entry == nullptr;

    if (added)
        entry = std::make_shared<Entry>();

    return entry;
}

std::shared_ptr<const PlayableAudio> AudioFileCache::getPlayable (const juce::File& file, double sampleRate)
{
    if (sampleRate <= 0 || whyNotARegularFile (file).isNotEmpty())
        return {};

    bool added = false;
    auto entry = findOrAdd ({ fileIdentity (file), sampleRate }, added);

    if (added)
    {
        entry->playable = makePlayable (file, sampleRate);
        entry->done.signal();
    }

    // Made here, or on the cache's thread, whose work is bounded by the file's check and the
    // length that the check counted.
    entry->done.wait (-1);
    return entry->playable;
}

std::shared_ptr<const PlayableAudio> AudioFileCache::getPlayableIfReady (const juce::File& file, double sampleRate, bool& pending)
{
    pending = false;

    if (sampleRate <= 0 || whyNotARegularFile (file).isNotEmpty())
        return {};

    bool added = false;
    auto entry = findOrAdd ({ fileIdentity (file), sampleRate }, added);

    if (added)
    {
        // The check is the file's first read, bounded in time and kept; a file that plays as it
        // is needs nothing more. Only a proxy is made on the cache's thread.
        const auto verdict = AudioFileCheck::check (file);

        if (! verdict.ok || (verdict.mappable && sameRate (verdict.sampleRate, sampleRate)))
        {
            entry->playable = makePlayable (file, sampleRate);
            entry->done.signal();
        }
        else
        {
            maker.addJob ([this, entry, file, sampleRate]
            {
                entry->playable = makePlayable (file, sampleRate);
                entry->done.signal();
                ++numFinished;
            });
        }
    }

    if (! entry->done.wait (0))
    {
        pending = true;
        return {};
    }

    return entry->playable;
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
    const auto verdict = AudioFileCheck::check (file);

    if (! verdict.ok || verdict.lengthInSamples <= 0)
        return {};

    // A PCM WAV or AIFF at the device rate plays as it is.
    if (verdict.mappable && sameRate (verdict.sampleRate, sampleRate))
        return describe (file, file, false);

    auto reader = createAudioFileReader (file);

    if (reader == nullptr)
        return {};

    const auto proxy = getProxyFile (file, sampleRate);

    if (! writeAudioProxy (*reader, proxy, sampleRate))
        return {};

    return describe (proxy, file, true);
}

} // namespace daw
