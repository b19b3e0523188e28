/*
 * Hosts an external plugin instance created through the host's format manager. The constructor
 * reads the description saved in the state tree and loads the instance. Loading restores the saved
 * state and builds one automatable parameter per instance parameter. Both sides listen to each
 * other, and updatingFromInstance stops a change from echoing back. initialise prepares the
 * instance with its own buffers. applyToBuffer maps up to two track channels onto the plugin's
 * inputs, runs processBlock, and copies the outputs back. When the plugin produces MIDI, that MIDI
 * replaces the track's array. If loading fails, the saved state is kept and audio passes through
 * unchanged.
 */
#include "daw/plugins/ExternalPlugin.h"
#include "daw/PluginHost.h"
#include "daw/MidiMessageArray.h"

namespace daw
{

const char* ExternalPlugin::xmlTypeName = "vst";

namespace
{
    // The child that holds the description and the property that holds the instance state as
    // base64.
    const juce::Identifier descriptionType ("PLUGINDESCRIPTION");
    const juce::Identifier stateProperty ("state");

    /** Room for every message a block's MIDI array can hold, so that filling the MIDI buffer on the
        audio thread never has to grow it. */
    constexpr int midiBufferBytes = MidiMessageArray::poolBytes + MidiMessageArray::maxMessages * 16;

    // Uses the hosted parameter's own ID when it has a non-empty one; otherwise falls back on its
    // index as text, e.g. "3".
    juce::String parameterIdOf (juce::AudioProcessorParameter& p)
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p))
            if (hosted->getParameterID().isNotEmpty())
                return hosted->getParameterID();

        return juce::String (p.getParameterIndex());
    }
}

/** Tells the hosted plugin where the edit is; filled on the audio thread before each block. */
struct ExternalPlugin::HostPlayHead : public juce::AudioPlayHead
{
    // Builds the position from the fields set before each block. The time signature is always 4/4.
    // Quarter notes are seconds × bpm / 60, e.g. 2 s at 120 bpm gives 4.0; at 48000 Hz the same 2
    // s is sample 96000.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSeconds (editTime);
        info.setTimeInSamples ((juce::int64) std::llround (editTime * sampleRate));
        info.setPpqPosition (editTime * bpm / 60.0);
        info.setIsPlaying (isPlaying);
        return info;
    }

    double sampleRate = 44100.0;
    double editTime = 0.0;
    double bpm = 120.0;
    bool isPlaying = false;
};

//==============================================================================
ExternalPlugin::ExternalPlugin (const PluginCreationInfo& info)
    : Plugin (info)
{
    // The description must be read first, because loadInstance depends on its fileOrIdentifier;
    // without a saved description that field stays empty and loading fails with an error.
    readDescription (state, description);
    loadInstance();
}

// Listeners are removed on both sides so that no callback reaches this object during destruction.
// playHead is destroyed before pluginInstance (reverse declaration order), so the instance's
// pointer to it is cleared here first.
ExternalPlugin::~ExternalPlugin()
{
    for (auto* p : parameters)
        p->removeListener (this);

    if (pluginInstance != nullptr)
    {
        for (auto* p : pluginInstance->getParameters())
            p->removeListener (this);

        pluginInstance->setPlayHead (nullptr);

        if (prepared)
            pluginInstance->releaseResources();
    }
}

//==============================================================================
void ExternalPlugin::writeDescription (juce::ValueTree& pluginState, const juce::PluginDescription& desc)
{
    // Each XML attribute becomes a property, and any earlier description child is replaced, so a
    // tree never holds two.
    auto xml = desc.createXml();
    juce::ValueTree v (descriptionType);

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        v.setProperty (xml->getAttributeName (i), xml->getAttributeValue (i), nullptr);

    pluginState.removeChild (pluginState.getChildWithName (descriptionType), nullptr);
    pluginState.appendChild (v, nullptr);
}

bool ExternalPlugin::readDescription (const juce::ValueTree& pluginState, juce::PluginDescription& result)
{
    auto v = pluginState.getChildWithName (descriptionType);

    if (! v.isValid())
        return false;

    // createXml writes a "PLUGIN" element, so the element is rebuilt with the same tag and
    // attributes before parsing.
    juce::XmlElement xml ("PLUGIN");

    for (int i = 0; i < v.getNumProperties(); ++i)
    {
        auto name = v.getPropertyName (i);
        xml.setAttribute (name, v[name].toString());
    }

    return result.loadFromXml (xml);
}

juce::String ExternalPlugin::getName() const
{
    if (description.name.isNotEmpty())
        return description.name;

    return "Unknown plugin";
}

//==============================================================================
void ExternalPlugin::loadInstance()
{
    // The error message records the first missing prerequisite; an instance is only requested when
    // both a description and a format manager exist.
    auto* formats = host != nullptr ? host->getPluginFormatManager() : nullptr;

    if (description.fileOrIdentifier.isEmpty())
        loadError = "the edit holds no description of it";
    else if (formats == nullptr)
        loadError = "no plugin formats are available";
    else
        pluginInstance = formats->createPluginInstance (description, 44100.0, 512, loadError);

    if (pluginInstance == nullptr)
    {
        if (loadError.isEmpty())
            loadError = "it could not be instantiated";

        if (host != nullptr)
            host->showPluginWarning ("The plugin \"" + getName() + "\" could not be loaded: " + loadError);

        // Returns without a play head or parameters, so parameters stays empty and applyToBuffer
        // passes audio through.
        return;
    }

    // The order matters: the saved state is restored before createParameters, so the parameters
    // start from the restored values and not the plugin's defaults.
    loadError = {};
    playHead = std::make_unique<HostPlayHead>();
    pluginInstance->setPlayHead (playHead.get());
    restoreInstanceState();
    createParameters();
}

void ExternalPlugin::restoreInstanceState()
{
    const auto saved = state[stateProperty].toString();

    if (saved.isEmpty() || pluginInstance == nullptr)
        return;

    juce::MemoryBlock data;

    // Only decoded, non-empty data reaches the instance; a corrupt string leaves the instance at
    // its defaults.
    if (data.fromBase64Encoding (saved) && data.getSize() > 0)
        pluginInstance->setStateInformation (data.getData(), (int) data.getSize());
}

void ExternalPlugin::createParameters()
{
    for (auto* p : pluginInstance->getParameters())
    {
        const auto paramID = parameterIdOf (*p);
        // The mirror tree is keyed by index, e.g. "p3". Values are the instance's normalised 0..1,
        // and the starting value is set without notification so it is not echoed back into the
        // instance.
        const auto propertyName = "p" + juce::String (p->getParameterIndex());
        AutomatableParameter::Ptr param (new AutomatableParameter (paramID, p->getName (64), parameterValues,
                                                                   propertyName, { 0.0f, 1.0f },
                                                                   p->getDefaultValue()));
        param->setParameter (p->getValue(), juce::dontSendNotification);
        param->addListener (this);
        p->addListener (this);
        parameters.add (param);
    }
}

AutomatableParameter::Ptr ExternalPlugin::getAutomatableParameterByID (const juce::String& paramID) const
{
    // A linear search; returns a null pointer when no parameter has that ID.
    for (auto* p : parameters)
        if (p->paramID == paramID)
            return p;

    return {};
}

void ExternalPlugin::currentValueChanged (AutomatableParameter& changed)
{
    // Skips changes that came from the instance itself, which would otherwise loop back. Positions
    // match because createParameters adds parameters in the instance's order.
    if (updatingFromInstance || pluginInstance == nullptr)
        return;

    hasChangedSinceFlush = true;

    const int index = parameters.indexOf (&changed);
    auto& instanceParams = pluginInstance->getParameters();

    if (juce::isPositiveAndBelow (index, instanceParams.size()))
        instanceParams[index]->setValueNotifyingHost (changed.getCurrentValue());
}

void ExternalPlugin::parameterValueChanged (int parameterIndex, float newValue)
{
    // The plugin's own editor (or the plugin itself, on any thread) changed a value. The mirror is
    // a value tree, so it follows only on the message thread; elsewhere it catches up when the
    // state is next flushed.
    if (! juce::MessageManager::existsAndIsCurrentThread() || ! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    hasChangedSinceFlush = true;
    // While this flag is set, currentValueChanged ignores the mirror's notification, so the value
    // is not written back to the instance that just set it.
    const juce::ScopedValueSetter<bool> svs (updatingFromInstance, true);
    parameters[parameterIndex]->setParameter (newValue, juce::sendNotification);
}

//==============================================================================
void ExternalPlugin::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    // The instance is restored first, and then the mirror reads back the instance's values without
    // notifications; only as many parameters as both sides hold are touched.
    state.copyPropertiesFrom (v, nullptr);
    restoreInstanceState();

    if (pluginInstance == nullptr)
        return;

    const juce::ScopedValueSetter<bool> svs (updatingFromInstance, true);
    auto& instanceParams = pluginInstance->getParameters();

    for (int i = 0; i < juce::jmin (parameters.size(), instanceParams.size()); ++i)
        parameters[i]->setParameter (instanceParams[i]->getValue(), juce::dontSendNotification);
}

void ExternalPlugin::flushPluginStateToValueTree()
{
    if (pluginInstance == nullptr)
        return;     // what was saved stays as it was, for when the plugin can be loaded again

    juce::MemoryBlock data;
    // After the state is saved, the mirror catches up on any values changed off the message
    // thread, which parameterValueChanged could not follow.
    pluginInstance->getStateInformation (data);
    state.setProperty (stateProperty, data.toBase64Encoding(), nullptr);

    const juce::ScopedValueSetter<bool> svs (updatingFromInstance, true);
    auto& instanceParams = pluginInstance->getParameters();

    for (int i = 0; i < juce::jmin (parameters.size(), instanceParams.size()); ++i)
        parameters[i]->setParameter (instanceParams[i]->getValue(), juce::dontSendNotification);
}

//==============================================================================
bool ExternalPlugin::takesMidiInput()
{
    // When the plugin is not loaded, the answer comes from the description through isSynth.
    return pluginInstance != nullptr ? pluginInstance->acceptsMidi() : isSynth();
}

bool ExternalPlugin::isSynth()
{
    // Some instruments do not call themselves one: a plugin that hears MIDI but no audio makes sound.
    if (description.isInstrument)
        return true;

    // For example, a plugin that accepts MIDI and has zero audio inputs counts as a synth even
    // when its description says otherwise.
    return pluginInstance != nullptr && pluginInstance->acceptsMidi() && pluginInstance->getTotalNumInputChannels() == 0;
}

int ExternalPlugin::getNumOutputChannelsGivenInputs (int numInputs)
{
    // Mono plugins are spread over both sides; the track's bus stays stereo.
    return pluginInstance != nullptr ? 2 : juce::jmin (numInputs, 2);
}

int ExternalPlugin::getLatencySamples() const
{
    return pluginInstance != nullptr ? pluginInstance->getLatencySamples() : 0;
}

void ExternalPlugin::initialise (const PluginInitialisationInfo& info)
{
    if (pluginInstance == nullptr)
        return;

    // Preparing again after an earlier initialise releases the previous resources first, so
    // prepare and release calls stay paired.
    if (prepared)
        pluginInstance->releaseResources();

    numInputChannels = pluginInstance->getTotalNumInputChannels();
    numOutputChannels = pluginInstance->getTotalNumOutputChannels();

    // Some formats (LV2) make a new instance when prepared and carry over only what the old one
    // saved, which can miss values set since its last block: they are set again afterwards.
    auto& instanceParams = pluginInstance->getParameters();
    std::vector<float> values;

    for (auto* p : instanceParams)
        values.push_back (p->getValue());

    pluginInstance->setRateAndBufferSizeDetails (info.sampleRate, info.blockSizeSamples);
    pluginInstance->prepareToPlay (info.sampleRate, info.blockSizeSamples);

    // Only values that changed during preparation are written back, e.g. a value set to 0.7 that
    // came back as 0.5 is set to 0.7 again.
    for (int i = 0; i < instanceParams.size(); ++i)
        if (instanceParams[i]->getValue() != values[(size_t) i])
            instanceParams[i]->setValue (values[(size_t) i]);
    pluginInstance->setNonRealtime (false);

    // There are at least two channels, so a mono plugin still has room to work in. The MIDI buffer
    // is reserved here so the audio thread never has to allocate.
    processBuffer.setSize (juce::jmax (2, numInputChannels, numOutputChannels), info.blockSizeSamples);
    midiBuffer.ensureSize ((size_t) midiBufferBytes);
    // The play head needs the rate to turn edit time into a sample position.
    playHead->sampleRate = info.sampleRate;
    prepared = true;
}

void ExternalPlugin::deinitialise()
{
    if (pluginInstance != nullptr && prepared)
        pluginInstance->releaseResources();

    // Clearing the flag makes applyToBuffer pass audio through until initialise runs again.
    prepared = false;
}

void ExternalPlugin::reset()
{
    if (pluginInstance != nullptr && prepared)
        pluginInstance->reset();
}

void ExternalPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* dest = rc.destBuffer;

    // Not loaded or not prepared: the input passes through.
    if (pluginInstance == nullptr || ! prepared || dest == nullptr || rc.bufferNumSamples <= 0)
        return;

    // Never more than the block size that was prepared; samples beyond it in a longer request are
    // left as they came in.
    const int numSamples = juce::jmin (rc.bufferNumSamples, processBuffer.getNumSamples());
    const int numDestChannels = juce::jmin (2, dest->getNumChannels());

    if (numDestChannels <= 0)
        return;

    // The plugin's inputs: a mono input hears both sides mixed, a stereo one each side.
    processBuffer.clear (0, numSamples);

    // For example, left 0.4 and right 0.2 give a mono input of 0.3.
    if (numInputChannels == 1 && numDestChannels == 2)
    {
        processBuffer.copyFrom (0, 0, *dest, 0, rc.bufferStartSample, numSamples);
        processBuffer.addFrom (0, 0, *dest, 1, rc.bufferStartSample, numSamples);
        processBuffer.applyGain (0, 0, numSamples, 0.5f);
    }
    else
    {
        // Matching channels are copied one to one. A plugin input with no track channel behind it
        // stays silent, e.g. the right input of a stereo plugin on a mono track.
        for (int ch = 0; ch < juce::jmin (numInputChannels, numDestChannels); ++ch)
            processBuffer.copyFrom (ch, 0, *dest, ch, rc.bufferStartSample, numSamples);
    }

    midiBuffer.clear();

    if (rc.bufferForMidiMessages != nullptr && pluginInstance->acceptsMidi())
    {
        auto& midi = *rc.bufferForMidiMessages;

        for (int i = 0; i < midi.size(); ++i)
        {
            auto& m = midi[i];
            // Timestamps are absolute within the track buffer and are made relative to this block,
            // then clamped into it. For example, a start of 256 and a stamp of 300 give 44, and a
            // stamp before the start gives 0.
            const int pos = juce::jlimit (0, numSamples - 1, (int) (m.timeStamp - rc.bufferStartSample));
            midiBuffer.addEvent (m.getRawData (midi), m.size, pos);
        }
    }

    playHead->editTime = rc.editTime;
    playHead->bpm = rc.bpm;
    playHead->isPlaying = rc.isPlaying;

    // This buffer refers to processBuffer's channel data without copying, and is trimmed to
    // numSamples so the plugin sees the block's exact length.
    juce::AudioBuffer<float> block (processBuffer.getArrayOfWritePointers(), processBuffer.getNumChannels(), numSamples);
    pluginInstance->processBlock (block, midiBuffer);

    // The plugin's outputs: a mono output feeds both sides.
    if (numOutputChannels == 0)
        return;

    for (int ch = 0; ch < numDestChannels; ++ch)
        dest->copyFrom (ch, rc.bufferStartSample, processBuffer, juce::jmin (ch, numOutputChannels - 1), 0, numSamples);

    // The MIDI buffer now holds what processBlock left in it. For a plugin that produces MIDI,
    // that replaces the track's events, shifted back to track positions; otherwise the incoming
    // array stays as it was.
    if (rc.bufferForMidiMessages != nullptr && pluginInstance->producesMidi())
    {
        auto& midi = *rc.bufferForMidiMessages;
        midi.clear();

        for (const auto meta : midiBuffer)
            midi.add (meta.data, meta.numBytes, rc.bufferStartSample + meta.samplePosition);
    }
}

} // namespace daw
