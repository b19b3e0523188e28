/*
 * Keeps the mode as text in the state, mirrored into an atomic flag by a watcher, and passes the
 * cut-off and type to the filter at the start of each block. applySettings remembers what it last
 * gave the filter, so unchanged values are not set again.
 */
#include "daw/plugins/LowPassPlugin.h"

namespace daw
{

const char* LowPassPlugin::xmlTypeName = "lowpass";

namespace
{
    const juce::Identifier modeProperty ("mode");
}

LowPassPlugin::LowPassPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      frequency (addParam ("frequency", "Frequency", "frequency", { 10.0f, 22000.0f }, 4000.0f)),
      modeWatcher (state, modeProperty, [this] { readMode(); })
{
    readMode();
}

LowPassPlugin::~LowPassPlugin() = default;

void LowPassPlugin::setMode (bool shouldBeHighPass)
{
    state.setProperty (modeProperty, shouldBeHighPass ? "highpass" : "lowpass", nullptr);
}

void LowPassPlugin::readMode()
{
    highPass = state[modeProperty].toString() == "highpass";
}

void LowPassPlugin::initialise (const PluginInitialisationInfo& info)
{
    sampleRate = info.sampleRate;
    blockSize = info.blockSizeSamples;
    // A resonance of 1/sqrt(2) gives the Butterworth response, so the cut-off is the -3 dB point.
    filter.setResonance (1.0f / juce::MathConstants<float>::sqrt2);
    // Prepared for two channels, matching the at most two that applyToBuffer passes to the filter.
    filter.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    reset();
}

void LowPassPlugin::reset()
{
    // A value of -1 marks "nothing applied yet", which forces applySettings to set both the
    // cut-off and the type again.
    appliedFrequency = -1.0f;
    applySettings();
    filter.reset();
}

void LowPassPlugin::applySettings() noexcept
{
    // The cut-off is held below 0.49 times the sample rate. At 44100 Hz that is 21609 Hz, so the
    // 22000 Hz maximum cannot reach the Nyquist frequency.
    const float f = juce::jmin (frequency->getCurrentValue(), (float) (0.49 * sampleRate));
    const bool hp = highPass.load (std::memory_order_relaxed);

    if (f != appliedFrequency)
        filter.setCutoffFrequency (f);

    if (hp != appliedHighPass || appliedFrequency < 0.0f)
        filter.setType (hp ? juce::dsp::StateVariableTPTFilterType::highpass
                           : juce::dsp::StateVariableTPTFilterType::lowpass);

    appliedFrequency = f;
    appliedHighPass = hp;
}

void LowPassPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* buffer = rc.destBuffer;

    if (buffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    applySettings();

    juce::dsp::AudioBlock<float> whole (*buffer);
    // Uses at most the first two channels; a mono buffer is filtered on its one channel.
    whole = whole.getSubsetChannelBlock (0, (size_t) juce::jmin (2, buffer->getNumChannels()));
    auto part = whole.getSubBlock ((size_t) rc.bufferStartSample, (size_t) rc.bufferNumSamples);
    filter.process (juce::dsp::ProcessContextReplacing<float> (part));
}

} // namespace daw
