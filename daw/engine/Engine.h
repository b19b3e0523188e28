#pragma once

#include "daw/engine/EngineBehaviour.h"
#include "daw/engine/UIBehaviour.h"
#include "daw/engine/PluginManager.h"
#include "daw/PropertyStorage.h"
#include "daw/engine/TemporaryFileManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace daw
{

class DeviceManager;
class Edit;
class AudioFileCache;
class RecordingThumbnailManager;

/** The root of the multitrack layer: behaviours, plugin types, devices, settings and scratch space.
    Created and destroyed on the message thread; edits must be destroyed before their engine. */
class Engine
{
public:
    /** Takes ownership of both behaviours; null ones get the defaults. */
    Engine (const juce::String& applicationName,
            std::unique_ptr<UIBehaviour> uiBehaviour = {},
            std::unique_ptr<EngineBehaviour> engineBehaviour = {});
    ~Engine();

    const juce::String& getApplicationName() const          { return applicationName; }

    UIBehaviour& getUIBehaviour() const                     { return *uiBehaviour; }
    EngineBehaviour& getEngineBehaviour() const             { return *engineBehaviour; }
    PluginManager& getPluginManager() const                 { return *pluginManager; }
    DeviceManager& getDeviceManager() const                 { return *deviceManager; }
    PropertyStorage& getPropertyStorage() const             { return *propertyStorage; }
    TemporaryFileManager& getTemporaryFileManager() const   { return *temporaryFileManager; }
    juce::AudioFormatManager& getAudioFormatManager() const { return *audioFormatManager; }
    AudioFileCache& getAudioFileCache() const               { return *audioFileCache; }
    RecordingThumbnailManager& getRecordingThumbnailManager() const { return *recordingThumbnailManager; }
    /** The thread that reads wave clips ahead of live playback; started on first use. */
    juce::TimeSliceThread& getReadAheadThread();

    /** Where renders note their temporary files, so that a later start can remove the ones a
        process that died mid-render left behind (see daw/render/UnfinishedRenders.h). None (the
        default): renders are not noted. Message thread. */
    void setUnfinishedRenderFolder (const juce::File& folder)   { unfinishedRenderFolder = folder; }
    const juce::File& getUnfinishedRenderFolder() const noexcept { return unfinishedRenderFolder; }

    /** Every edit of this engine that exists now (they register themselves). Message thread. */
    const juce::Array<Edit*>& getEdits() const              { return edits; }
    void registerEdit (Edit* e)                             { edits.addIfNotAlreadyThere (e); }
    void unregisterEdit (Edit* e)                           { edits.removeFirstMatchingValue (e); }

private:
    juce::String applicationName;
    std::unique_ptr<UIBehaviour> uiBehaviour;
    std::unique_ptr<EngineBehaviour> engineBehaviour;
    std::unique_ptr<PropertyStorage> propertyStorage;
    std::unique_ptr<TemporaryFileManager> temporaryFileManager;
    std::unique_ptr<juce::AudioFormatManager> audioFormatManager;
    std::unique_ptr<AudioFileCache> audioFileCache;
    std::unique_ptr<RecordingThumbnailManager> recordingThumbnailManager;
    std::unique_ptr<juce::TimeSliceThread> readAheadThread;
    std::unique_ptr<PluginManager> pluginManager;
    std::unique_ptr<DeviceManager> deviceManager;
    juce::Array<Edit*> edits;
    juce::File unfinishedRenderFolder;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace daw
