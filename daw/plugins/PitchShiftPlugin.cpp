#include "daw/plugins/PitchShiftPlugin.h"
#include "daw/plugins/MidiNoteTransposition.h"
#include "daw/MidiMessageArray.h"

#include <rubberband/RubberBandStretcher.h>

namespace daw
{

const char* PitchShiftPlugin::xmlTypeName = "pitchShifter";

namespace
{
    double pitchScaleFor (float semitones) noexcept
    {
        return std::pow (2.0, semitones / 12.0);
    }
}

PitchShiftPlugin::PitchShiftPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      semitonesUp (addParam ("semitones up", "Semitones Up", "semitonesUp", { -24.0f, 24.0f }, 0.0f))
{
}

PitchShiftPlugin::~PitchShiftPlugin() = default;

void PitchShiftPlugin::initialise (const PluginInitialisationInfo& info)
{
    using RB = RubberBand::RubberBandStretcher;

    blockSize = info.blockSizeSamples;
    appliedSemitones = semitonesUp->getCurrentValue();
    // The finer engine: the faster one lands a shifted steady tone several cents off its pitch.
    // Its short window keeps that accuracy at about half the cost and latency of the standard one.
    stretcher = std::make_unique<RB> ((size_t) juce::roundToInt (info.sampleRate), 2,
                                      RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionWindowShort | RB::OptionPitchHighConsistency
                                        | RB::OptionChannelsTogether,
                                      1.0, pitchScaleFor (appliedSemitones));
    stretcher->setMaxProcessSize ((size_t) blockSize);
    spare.setSize (1, blockSize);
    reset();
}

void PitchShiftPlugin::deinitialise()
{
    stretcher.reset();
}

void PitchShiftPlugin::reset()
{
    if (stretcher == nullptr)
        return;

    stretcher->reset();

    // Feeding the stretcher's preferred lead of silence at the start makes its output line up
    // with a fixed delay from then on.
    const auto pad = (int) stretcher->getPreferredStartPad();
    spare.clear();
    float* silence[] = { spare.getWritePointer (0), spare.getWritePointer (0) };

    for (int done = 0; done < pad; done += blockSize)
        stretcher->process (silence, (size_t) juce::jmin (blockSize, pad - done), false);

    primed = false;
    latencySamples = (int) stretcher->getStartDelay() + 2 * blockSize;
}

void PitchShiftPlugin::shift (float* left, float* right, int numSamples) noexcept
{
    float* channels[] = { left, right };

    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int num = juce::jmin (blockSize, numSamples - done);
        const float* in[] = { left + done, right + done };
        stretcher->process (in, (size_t) num, false);

        const int available = juce::jmax (0, stretcher->available());

        // The stretcher hands its output over in uneven chunks. Silence is played until it holds
        // two blocks, after which every block takes one block out and the reserve absorbs the
        // unevenness; only a stretcher that falls behind starts the wait again.
        if (! primed && available >= 2 * num)
            primed = true;

        const int toRead = primed ? juce::jmin (available, num) : 0;
        const int missing = num - toRead;

        if (toRead < num)
            primed = false;

        float* out[] = { channels[0] + done + missing, channels[1] + done + missing };

        if (toRead > 0)
            stretcher->retrieve (out, (size_t) toRead);

        for (auto* c : channels)
            juce::FloatVectorOperations::clear (c + done, missing);
    }
}

void PitchShiftPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    const float semitones = semitonesUp->getCurrentValue();

    if (rc.bufferForMidiMessages != nullptr)
        transposeNotes (*rc.bufferForMidiMessages, juce::roundToInt (semitones));

    auto* buffer = rc.destBuffer;

    if (stretcher == nullptr || buffer == nullptr || rc.bufferNumSamples <= 0 || buffer->getNumChannels() == 0)
        return;

    if (semitones != appliedSemitones)
    {
        stretcher->setPitchScale (pitchScaleFor (semitones));
        appliedSemitones = semitones;
    }

    auto* left = buffer->getWritePointer (0, rc.bufferStartSample);
    auto* right = buffer->getNumChannels() > 1 ? buffer->getWritePointer (1, rc.bufferStartSample) : nullptr;

    if (right != nullptr)
    {
        shift (left, right, rc.bufferNumSamples);
    }
    else
    {
        for (int done = 0; done < rc.bufferNumSamples; done += blockSize)
        {
            const int num = juce::jmin (blockSize, rc.bufferNumSamples - done);
            juce::FloatVectorOperations::copy (spare.getWritePointer (0), left + done, num);
            shift (left + done, spare.getWritePointer (0), num);
        }
    }
}

} // namespace daw
