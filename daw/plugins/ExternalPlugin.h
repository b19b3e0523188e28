#pragma once

#include "daw/Plugin.h"
#include "daw/plugins/AutomatableParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace daw
{

/** A plugin found on the machine (VST3 or LV2), hosted through the engine's plugin format manager.

    The state tree holds what is needed to load it again: the plugin's description (a
    "PLUGINDESCRIPTION" child) and the instance's own state as base64 (the "state" property, written
    by flushPluginStateToValueTree). A plugin that cannot be loaded (its file is gone, it refuses to
    instantiate) stays in the edit with its saved state untouched, tells the user through the UI
    behaviour's warning, and passes its input through when rendered.

    The instance is made on the message thread when the plugin object is built and lives as long as
    it; initialise/deinitialise prepare and release it off the audio thread. applyToBuffer only
    copies into buffers made in initialise and calls the instance's processBlock. */
class ExternalPlugin : public Plugin,
                       private juce::AudioProcessorParameter::Listener,
                       private AutomatableParameter::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ExternalPlugin>;

    explicit ExternalPlugin (const PluginCreationInfo&);
    ~ExternalPlugin() override;

    static const char* xmlTypeName;

    /** Writes a description into a "PLUGIN" tree, as a new external plugin's tree starts. */
    static void writeDescription (juce::ValueTree& pluginState, const juce::PluginDescription&);
    /** The description kept in a "PLUGIN" tree; false when the tree has none. */
    static bool readDescription (const juce::ValueTree& pluginState, juce::PluginDescription& result);

    juce::String getName() const override;
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    bool takesMidiInput() override;
    bool isSynth() override;
    bool producesAudioWhenNoAudioInput() override           { return isSynth(); }
    int getNumOutputChannelsGivenInputs (int numInputChannels) override;

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void flushPluginStateToValueTree() override;

    /** The hosted instance, or null when the plugin could not be loaded. */
    juce::AudioPluginInstance* getAudioPluginInstance() const noexcept  { return pluginInstance.get(); }
    bool isLoaded() const noexcept                          { return pluginInstance != nullptr; }
    /** Why the plugin could not be loaded (empty when it was). */
    const juce::String& getLoadError() const noexcept       { return loadError; }

    const juce::PluginDescription& getDescription() const noexcept   { return description; }

    /** The delay the plugin adds to what passes through it, in samples. */
    int getLatencySamples() const;

    /** One automatable parameter per parameter of the instance, in the instance's order. Their
        values are the instance's normalised values (0..1); setting one sets the instance's. */
    const juce::ReferenceCountedArray<AutomatableParameter>& getAutomatableParameters() const noexcept
    {
        return parameters;
    }

    AutomatableParameter::Ptr getAutomatableParameterByID (const juce::String& paramID) const;

private:
    struct HostPlayHead;

    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> pluginInstance;
    juce::String loadError;

    // The values of the parameters live in the instance (and so in its saved state); this tree,
    // apart from the edit, only mirrors them for the automatable parameters.
    juce::ValueTree parameterValues { "PARAMETERS" };
    juce::ReferenceCountedArray<AutomatableParameter> parameters;
    bool updatingFromInstance = false;

    // Made in initialise, used on the audio thread.
    std::unique_ptr<HostPlayHead> playHead;
    juce::AudioBuffer<float> processBuffer;
    juce::MidiBuffer midiBuffer;
    int numInputChannels = 0, numOutputChannels = 0;
    bool prepared = false;

    void loadInstance();
    void restoreInstanceState();
    void createParameters();

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void currentValueChanged (AutomatableParameter&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalPlugin)
};

} // namespace daw
