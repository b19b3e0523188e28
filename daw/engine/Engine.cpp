/*
 * Builds the engine's shared services and tears them down in a safe order. The initialiser list
 * makes the behaviours (defaults for null ones), settings, scratch space and format manager; the
 * body then makes the parts built from them. The destructor releases devices first, and the
 * read-ahead thread is only created when first asked for.
 */
#include "daw/engine/Engine.h"
#include "daw/engine/AudioFileCache.h"
#include "daw/engine/RecordingThumbnailManager.h"
#include "daw/devices/DeviceManager.h"
#include "daw/audiofiles/SndfileAudioFormat.h"

namespace daw
{

Engine::Engine (const juce::String& appName,
                std::unique_ptr<UIBehaviour> ui,
                std::unique_ptr<EngineBehaviour> behaviour)
    : applicationName (appName),
      uiBehaviour (ui != nullptr ? std::move (ui) : std::make_unique<UIBehaviour>()),
      engineBehaviour (behaviour != nullptr ? std::move (behaviour) : std::make_unique<EngineBehaviour>()),
      propertyStorage (std::make_unique<PropertyStorage> (appName)),
      temporaryFileManager (std::make_unique<TemporaryFileManager> (appName)),
      audioFormatManager (std::make_unique<juce::AudioFormatManager>())
{
    // Files from anywhere are read only through decoders made for that (see SndfileAudioFormat).
    registerSafeAudioFormats (*audioFormatManager);
    // Needs the temporary file manager's folder, so it is made in the body, after the initialiser
    // list.
    audioFileCache = std::make_unique<AudioFileCache> (temporaryFileManager->getTempDirectory());
    recordingThumbnailManager = std::make_unique<RecordingThumbnailManager> (*audioFormatManager);
    pluginManager = std::make_unique<PluginManager> (*this);
    deviceManager = std::make_unique<DeviceManager> (*propertyStorage);
}

Engine::~Engine()
{
    // Devices stop calling back before the plugin types and caches they may reach go away.
    deviceManager.reset();
    pluginManager.reset();

    // Null when no clip ever asked for read-ahead; otherwise waits up to 2000 ms for it to stop
    // before the cache is destroyed.
    if (readAheadThread != nullptr)
        readAheadThread->stopThread (2000);

    audioFileCache.reset();
}

juce::TimeSliceThread& Engine::getReadAheadThread()
{
    if (readAheadThread == nullptr)
    {
        readAheadThread = std::make_unique<juce::TimeSliceThread> ("daw clip read-ahead");
        readAheadThread->startThread (juce::Thread::Priority::high);
    }

    return *readAheadThread;
}

} // namespace daw
