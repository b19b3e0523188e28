/*
 * Drives a juce::dsp::Phaser from three automatable parameters. initialise prepares it for the
 * sample rate, the block size and two channels, and fixes its centre frequency and mix.
 * applyToBuffer first pushes any parameter values that changed, then processes the buffer in
 * pieces no longer than the prepared block size. The applied* fields remember what the phaser was
 * last given, so unchanged values are not set again.
 */
#include "daw/plugins/PhaserPlugin.h"

namespace daw
{

const char* PhaserPlugin::xmlTypeName = "phaser";

namespace
{
    // JUCE's phaser sweeps depth x half of its 20 Hz..20 kHz log scale (about 10 octaves) either
    // side of the centre.
    constexpr float octavesAtFullDepth = 10.0f;
}

PhaserPlugin::PhaserPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      depth (addParam ("depth", "Depth", "depth", { 0.0f, octavesAtFullDepth }, 5.0f)),
      rate (addParam ("rate", "Rate", "rate", { 0.01f, 10.0f }, 0.4f)),
      feedback (addParam ("feedback", "Feedback", "feedback", { 0.0f, 0.99f }, 0.7f))
{
}

PhaserPlugin::~PhaserPlugin() = default;

void PhaserPlugin::initialise (const PluginInitialisationInfo& info)
{
    blockSize = info.blockSizeSamples;
    phaser.prepare ({ info.sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
    phaser.setCentreFrequency (centreFrequency);
    phaser.setMix (0.5f);
    reset();
}

void PhaserPlugin::reset()
{
    // -1 lies outside every parameter range, so the applySettings call that follows sets all three
    // values.
    appliedDepth = appliedRate = appliedFeedback = -1.0f;
    applySettings();
    phaser.reset();
}

void PhaserPlugin::applySettings() noexcept
{
    // Depth in octaves is scaled to JUCE's 0..1; for example, 5 octaves gives 0.5.
    const float d = depth->getCurrentValue() / octavesAtFullDepth;
    const float r = rate->getCurrentValue();
    const float f = feedback->getCurrentValue();

    if (d != appliedDepth)     phaser.setDepth (d);
    if (r != appliedRate)      phaser.setRate (r);
    if (f != appliedFeedback)  phaser.setFeedback (f);

    appliedDepth = d;
    appliedRate = r;
    appliedFeedback = f;
}

void PhaserPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* buffer = rc.destBuffer;

    if (buffer == nullptr || rc.bufferNumSamples <= 0 || buffer->getNumChannels() == 0)
        return;

    applySettings();

    // JUCE's phaser processes exactly the channels it was prepared for; a mono buffer is run
    // through the first of them.
    juce::dsp::AudioBlock<float> whole (*buffer);
    // Buffer channels past the second are left unprocessed.
    whole = whole.getSubsetChannelBlock (0, (size_t) juce::jmin (numChannels, buffer->getNumChannels()));

    // Each process call stays within the size given to prepare; for example, 1200 samples with a
    // block size of 512 run as 512, 512 and 176.
    for (int done = 0; done < rc.bufferNumSamples; done += blockSize)
    {
        const int num = juce::jmin (blockSize, rc.bufferNumSamples - done);
        auto part = whole.getSubBlock ((size_t) (rc.bufferStartSample + done), (size_t) num);
        phaser.process (juce::dsp::ProcessContextReplacing<float> (part));
    }
}

} // namespace daw
