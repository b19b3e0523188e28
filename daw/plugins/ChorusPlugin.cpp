/*
 * Runs one JUCE chorus per channel of a stereo pair. initialise stores the sample rate and block
 * size, prepares both choruses as mono processors and sizes a one-channel scratch buffer. reset
 * then pushes the current settings and offsets the right chorus's sweep by running it on silence.
 * Each block, applySettings passes on only the settings that changed, and applyToBuffer feeds the
 * buffer in pieces no longer than the prepared block size.
 */
#include "daw/plugins/ChorusPlugin.h"

namespace daw
{

const char* ChorusPlugin::xmlTypeName = "chorus";

namespace
{
    // JUCE's chorus sweeps depth x 10 ms either side of its centre delay.
    constexpr float juceModulationMsAtFullDepth = 10.0f;
}

ChorusPlugin::ChorusPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      depthMs (addParam ("depth", "Depth", "depthMs", { 0.0f, juceModulationMsAtFullDepth }, 3.0f)),
      speedHz (addParam ("speed", "Speed", "speedHz", { 0.01f, 10.0f }, 1.0f)),
      width (addParam ("width", "Width", "width", { 0.0f, 1.0f }, 0.5f)),
      mixProportion (addParam ("mix proportion", "Mix", "mixProportion", { 0.0f, 1.0f }, 0.5f))
{
}

ChorusPlugin::~ChorusPlugin() = default;

void ChorusPlugin::initialise (const PluginInitialisationInfo& info)
{
    sampleRate = info.sampleRate;
    blockSize = info.blockSizeSamples;
    scratch.setSize (1, blockSize);

    for (auto& c : choruses)
    {
        // The centre delay and feedback are set only here; later blocks change only depth, rate
        // and mix.
        c.setCentreDelay (centreDelayMs);
        c.setFeedback (0.0f);
        c.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    }

    reset();
}

void ChorusPlugin::reset()
{
    // -1 lies outside the range of each converted setting (depth 0..1, speed 0.01..10, mix 0..1),
    // so applySettings passes all three on.
    appliedDepth = appliedSpeed = appliedMix = -1.0f;
    applySettings();

    for (auto& c : choruses)
        c.reset();

    // Runs after the choruses are reset, so the offset is measured from both sweeps starting
    // together.
    advanceRightSweep();
}

void ChorusPlugin::applySettings() noexcept
{
    // Converts depth in ms to JUCE's 0..1 depth: 3 ms becomes 0.3.
    const float depth = depthMs->getCurrentValue() / juceModulationMsAtFullDepth;
    const float speed = speedHz->getCurrentValue();
    const float m = mixProportion->getCurrentValue();

    for (auto& c : choruses)
    {
        if (depth != appliedDepth)  c.setDepth (depth);
        if (speed != appliedSpeed)  c.setRate (speed);
        if (m != appliedMix)        c.setMix (m);
    }

    appliedDepth = depth;
    appliedSpeed = speed;
    appliedMix = m;
}

void ChorusPlugin::advanceRightSweep()
{
    // Both sweeps then run at the same rate, so the head start stays the same fraction of a cycle
    // whatever the speed is set to later.
    auto samplesAhead = (int) std::lround (width->getCurrentValue() * 0.5 * sampleRate / speedHz->getCurrentValue());

    // Example: width 0.5 at 1 Hz and 44100 Hz gives lround(0.5 x 0.5 x 44100 / 1) = 11025 samples,
    // a quarter cycle. It is run in chunks of at most blockSize because the chorus was prepared
    // for that size.
    while (samplesAhead > 0)
    {
        const int num = juce::jmin (samplesAhead, blockSize);
        // The chorus writes its output back into the scratch, so it is cleared on every pass; only
        // the chorus's internal state is kept.
        scratch.clear();
        juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 1, (size_t) num);
        choruses[1].process (juce::dsp::ProcessContextReplacing<float> (block));
        samplesAhead -= num;
    }
}

void ChorusPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* buffer = rc.destBuffer;

    if (buffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    applySettings();

    juce::dsp::AudioBlock<float> whole (*buffer);

    // JUCE's chorus takes at most the block size it was prepared for.
    for (int done = 0; done < rc.bufferNumSamples; done += blockSize)
    {
        const int num = juce::jmin (blockSize, rc.bufferNumSamples - done);
        // Offsets are taken from bufferStartSample, so a context that starts partway into the
        // buffer is handled.
        auto part = whole.getSubBlock ((size_t) (rc.bufferStartSample + done), (size_t) num);

        // Only channels 0 and 1 are processed. A mono buffer uses the left chorus alone, and any
        // further channels pass through unchanged.
        for (int ch = 0; ch < juce::jmin (2, buffer->getNumChannels()); ++ch)
        {
            auto channel = part.getSingleChannelBlock ((size_t) ch);
            choruses[(size_t) ch].process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    }
}

} // namespace daw
