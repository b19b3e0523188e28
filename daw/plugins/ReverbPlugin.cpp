/*
 * Wraps juce::Reverb as a plugin with six automatable parameters in 0..1. Each block it reads the
 * parameters, hands them to the reverb only when they differ from those it last applied, and
 * processes the first one or two channels in place. It counts consecutive samples in which both
 * input and output stayed below a threshold, and once that count is full it skips processing.
 * initialise() sets the count needed from the sample rate, and reset() starts the count full.
 */
#include "daw/plugins/ReverbPlugin.h"

namespace daw
{

const char* ReverbPlugin::xmlTypeName = "reverb";

namespace
{
    // The peak magnitude above which a channel's block counts as sound.
    constexpr float silenceThreshold = 1.0f / 8000.0f;

    // Sound fed to the reverb takes up to about 40 ms to come out of its comb filters, so a silent
    // block right after a sound proves nothing; after this long, silence means an empty reverb.
    constexpr double silenceBeforeSkippingSeconds = 0.1;
    const juce::Range<float> unitRange { 0.0f, 1.0f };

    // Uses exact float comparison, so any change at all is passed on to the reverb.
    bool sameParameters (const juce::Reverb::Parameters& a, const juce::Reverb::Parameters& b) noexcept
    {
        return a.roomSize == b.roomSize && a.damping == b.damping && a.wetLevel == b.wetLevel
            && a.dryLevel == b.dryLevel && a.width == b.width && a.freezeMode == b.freezeMode;
    }

    // Checks only the first numChannels channels, using each one's peak over the block.
    bool isSilent (const juce::AudioBuffer<float>& buffer, int numChannels, int start, int num) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            if (buffer.getMagnitude (channel, start, num) > silenceThreshold)
                return false;

        return true;
    }
}

// Defaults: room 0.3, damping 0.5, wet 1/3, dry 0.5, full width, no freeze.
ReverbPlugin::ReverbPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      roomSizeParam (addParam ("room size", "Room Size", "roomSize", unitRange, 0.3f)),
      dampParam (addParam ("damping", "Damping", "damp", unitRange, 0.5f)),
      wetParam (addParam ("wet level", "Wet Level", "wet", unitRange, 1.0f / 3.0f)),
      dryParam (addParam ("dry level", "Dry Level", "dry", unitRange, 0.5f)),
      widthParam (addParam ("width", "Width", "width", unitRange, 1.0f)),
      modeParam (addParam ("mode", "Mode", "mode", unitRange, 0.0f))
{
}

ReverbPlugin::~ReverbPlugin() = default;

void ReverbPlugin::setRoomSize (float v)   { roomSizeParam->setParameter (v, juce::sendNotification); }
void ReverbPlugin::setDamp (float v)       { dampParam->setParameter (v, juce::sendNotification); }
void ReverbPlugin::setWet (float v)        { wetParam->setParameter (v, juce::sendNotification); }
void ReverbPlugin::setDry (float v)        { dryParam->setParameter (v, juce::sendNotification); }
void ReverbPlugin::setWidth (float v)      { widthParam->setParameter (v, juce::sendNotification); }
void ReverbPlugin::setMode (float v)       { modeParam->setParameter (v, juce::sendNotification); }

juce::Reverb::Parameters ReverbPlugin::readParameters() const noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize   = roomSizeParam->getCurrentValue();
    p.damping    = dampParam->getCurrentValue();
    p.wetLevel   = wetParam->getCurrentValue();
    p.dryLevel   = dryParam->getCurrentValue();
    p.width      = widthParam->getCurrentValue();
    p.freezeMode = modeParam->getCurrentValue();
    return p;
}

void ReverbPlugin::initialise (const PluginInitialisationInfo& info)
{
    // Setting the rate after the parameters makes them take effect at once, without a glide from
    // whatever the reverb held before.
    appliedParameters = readParameters();
    reverb.setParameters (appliedParameters);
    reverb.setSampleRate (info.sampleRate);
    // For example, 48000 Hz gives 4800 samples.
    silentSamplesBeforeSkipping = (int) (info.sampleRate * silenceBeforeSkippingSeconds);
    reset();
}

void ReverbPlugin::reset()
{
    reverb.reset();
    silentSamples = silentSamplesBeforeSkipping;   // an emptied reverb has nothing left to say
}

void ReverbPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* buffer = rc.destBuffer;

    // Does nothing when there is no buffer, no samples or no channels.
    if (buffer == nullptr || rc.bufferNumSamples <= 0 || buffer->getNumChannels() == 0)
        return;

    const int start = rc.bufferStartSample;
    const int num = rc.bufferNumSamples;
    const int numChannels = buffer->getNumChannels();
    // Since a buffer with no channels has already returned, this is 1 for a mono buffer and 2
    // otherwise.
    const int numProcessed = juce::jmin (numChannels, 2);

    // Extra channels are cleared before any early return, so they are silent even in blocks that
    // skip the reverb.
    for (int channel = 2; channel < numChannels; ++channel)
        buffer->clear (channel, start, num);

    const auto wanted = readParameters();

    if (! sameParameters (wanted, appliedParameters))
    {
        appliedParameters = wanted;
        reverb.setParameters (appliedParameters);
    }

    const bool inputIsSilent = isSilent (*buffer, numProcessed, start, num);

    // When skipping, the buffer is left as given, and its input is already below the threshold.
    if (inputIsSilent && silentSamples >= silentSamplesBeforeSkipping)
        return;

    if (numProcessed == 2)
        reverb.processStereo (buffer->getWritePointer (0, start), buffer->getWritePointer (1, start), num);
    else
        reverb.processMono (buffer->getWritePointer (0, start), num);

    // The count is capped so it cannot overflow. Example at 48000 Hz with 512-sample blocks: the
    // tenth block that is silent in and out reaches 4800, and the eleventh is skipped. A block
    // with sound in or out resets the count to 0.
    if (inputIsSilent && isSilent (*buffer, numProcessed, start, num))
        silentSamples = juce::jmin (silentSamples + num, silentSamplesBeforeSkipping);
    else
        silentSamples = 0;
}

} // namespace daw
