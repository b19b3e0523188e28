/*
 * Applies a track's fader and pan to audio and, when applyToMidi is on, to note velocities. Volume
 * and pan are automatable parameters read once per block, while the pan law and applyToMidi live
 * in atomic state values. applyToBuffer turns the fader position into a gain and multiplies it by
 * the pan law's left and right gains. It then ramps each channel from the gains the previous block
 * ended with to the new ones. reset clears those remembered gains so that the next block starts
 * flat.
 */
#include "daw/plugins/VolumeAndPanPlugin.h"

#include "daw/plugins/FaderLaw.h"
#include "daw/plugins/MidiVelocityScaling.h"

namespace daw
{

const char* VolumeAndPanPlugin::xmlTypeName = "volume";

namespace
{
    // The default fader position is the one that gives 0 dB; it is computed once, at static
    // initialisation.
    const float zeroDbPosition = decibelsToVolumeFaderPosition (0.0f);
    constexpr float panSnapDistance = 0.005f;
}

VolumeAndPanPlugin::VolumeAndPanPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      volParam (addParam ("volume", "Volume", "volume", { 0.0f, 1.0f }, zeroDbPosition)),
      panParam (addParam ("pan", "Pan", "pan", { -1.0f, 1.0f }, 0.0f)),
      panLawValue (state, "panLaw", (float) PanLaw::linear,
                   { (float) PanLaw::useDefault, (float) PanLaw::minus6dBCentre }, AtomicStateValue::Kind::integer),
      applyToMidiValue (state, "applyToMidi", 0.0f, { 0.0f, 1.0f }, AtomicStateValue::Kind::boolean)
{
}

VolumeAndPanPlugin::~VolumeAndPanPlugin() = default;

//==============================================================================
void VolumeAndPanPlugin::setSliderPos (float position)
{
    volParam->setParameter (juce::jlimit (0.0f, 1.0f, position), juce::sendNotification);
}

float VolumeAndPanPlugin::getSliderPos() const
{
    return volParam->getCurrentValue();
}

void VolumeAndPanPlugin::setVolumeDb (float dB)
{
    setSliderPos (decibelsToVolumeFaderPosition (dB));
}

float VolumeAndPanPlugin::getVolumeDb() const
{
    return volumeFaderPositionToDB (getSliderPos());
}

void VolumeAndPanPlugin::setPan (float pan)
{
    // 0.004 snaps to centre; 0.006 stays as given.
    if (std::abs (pan) <= panSnapDistance)
        pan = 0.0f;

    panParam->setParameter (juce::jlimit (-1.0f, 1.0f, pan), juce::sendNotification);
}

float VolumeAndPanPlugin::getPan() const
{
    return panParam->getCurrentValue();
}

PanLaw VolumeAndPanPlugin::getPanLaw() const
{
    return static_cast<PanLaw> (panLawValue.getInt());
}

void VolumeAndPanPlugin::setApplyToMidi (bool shouldApply)
{
    // Writes only when the value differs, so setting the same value again changes nothing in the
    // state.
    if (shouldApply != getApplyToMidi())
        applyToMidiValue.set (shouldApply ? 1.0f : 0.0f);
}

bool VolumeAndPanPlugin::getApplyToMidi() const
{
    return applyToMidiValue.getBool();
}

//==============================================================================
void VolumeAndPanPlugin::initialise (const PluginInitialisationInfo&)
{
    reset();
}

void VolumeAndPanPlugin::reset()
{
    // The first block after a reset starts at the current setting instead of fading in.
    hasLastGains = false;
}

void VolumeAndPanPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    const float volumeGain = volumeFaderPositionToGain (volParam->getCurrentValue());

    // Scaled before the audio buffer is checked, so a block that carries MIDI but no audio still
    // has its velocities set by the fader.
    if (rc.bufferForMidiMessages != nullptr && applyToMidiValue.getBool())
        scaleNoteVelocities (*rc.bufferForMidiMessages, volumeGain);

    auto* buffer = rc.destBuffer;

    if (buffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    const auto pan = getPanGains (getPanLaw(), panParam->getCurrentValue());
    const float leftGain = pan.left * volumeGain;
    const float rightGain = pan.right * volumeGain;

    // On the first block after a reset, the previous gains are taken to be the current ones, so
    // the ramp is flat.
    if (! hasLastGains)
    {
        lastLeftGain = leftGain;
        lastRightGain = rightGain;
        lastVolumeGain = volumeGain;
        hasLastGains = true;
    }

    const int numChannels = buffer->getNumChannels();
    const int start = rc.bufferStartSample;
    const int num = rc.bufferNumSamples;

    // The pan gains are not used here; only the volume gain applies.
    if (numChannels == 1)
    {
        // A single channel has nowhere to pan to.
        buffer->applyGainRamp (0, start, num, lastVolumeGain, volumeGain);
    }
    else
    {
        buffer->applyGainRamp (0, start, num, lastLeftGain, leftGain);
        buffer->applyGainRamp (1, start, num, lastRightGain, rightGain);

        // Channels past the second get the volume without pan.
        for (int channel = 2; channel < numChannels; ++channel)
            buffer->applyGainRamp (channel, start, num, lastVolumeGain, volumeGain);
    }

    // Kept so the next block's ramp starts where this one ended.
    lastLeftGain = leftGain;
    lastRightGain = rightGain;
    lastVolumeGain = volumeGain;
}

} // namespace daw
