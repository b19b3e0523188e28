/*
 * Each block, turns the send fader's position into a linear gain and negates it when phase
 * inversion is on. It then adds the scaled track audio to the chosen bus of the render's aux
 * buffers, leaving the track buffer itself unchanged. setGainDb and getGainDb convert through the
 * same fader scale in each direction.
 */
#include "daw/plugins/AuxSendPlugin.h"
#include "daw/plugins/AuxBusBuffers.h"
#include "daw/plugins/AuxBusNames.h"
#include "daw/plugins/FaderLaw.h"

namespace daw
{

const char* AuxSendPlugin::xmlTypeName = "auxsend";

// The send level's default is the fader position for 0 dB, so a new send passes the signal at
// unity gain.
AuxSendPlugin::AuxSendPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      sendLevel (addParam ("send level", "Send Level", "auxSendSliderPos", { 0.0f, 1.0f },
                           decibelsToVolumeFaderPosition (0.0f))),
      busNum (state, "busNum", 0.0f, { 0.0f, (float) AuxBusBuffers::numBuses - 1 }, AtomicStateValue::Kind::integer),
      invertPhase (state, "phase", 0.0f, { 0.0f, 1.0f }, AtomicStateValue::Kind::boolean)
{
}

AuxSendPlugin::~AuxSendPlugin() = default;

juce::String AuxSendPlugin::getName() const
{
    return "Send: " + getAuxBusName (host, getBusNumber());
}

void AuxSendPlugin::setBusNumber (int n)    { busNum.set ((float) n); }
// Stored as a fader position, so the parameter keeps its 0..1 range; listeners are told of the
// change.
void AuxSendPlugin::setGainDb (float dB)    { sendLevel->setParameter (decibelsToVolumeFaderPosition (dB), juce::sendNotification); }
float AuxSendPlugin::getGainDb() const      { return volumeFaderPositionToDB (sendLevel->getCurrentValue()); }

void AuxSendPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.auxBuses == nullptr || rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    float gain = volumeFaderPositionToGain (sendLevel->getCurrentValue());

    // Negating the gain flips the polarity of what reaches the bus: at 0 dB the gain becomes -1
    // instead of 1.
    if (invertPhase.getBool())
        gain = -gain;

    // The track buffer is only read here, so the track's own audio passes through untouched.
    rc.auxBuses->addToBus (getBusNumber(), *rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples, gain);
}

} // namespace daw
