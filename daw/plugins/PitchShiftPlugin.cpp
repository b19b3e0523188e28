#include "daw/plugins/PitchShiftPlugin.h"
#include "daw/plugins/MidiNoteTransposition.h"
#include "daw/MidiMessageArray.h"

#include <rubberband/RubberBandStretcher.h>

namespace daw
{

const char* PitchShiftPlugin::xmlTypeName = "pitchShifter";

struct PitchShiftPlugin::Shifter
{
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
};

PitchShiftPlugin::PitchShiftPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      semitonesUp (addParam ("semitones up", "Semitones Up", "semitonesUp", { -24.0f, 24.0f }, 0.0f))
{
    semitonesUp->addListener (this);
}

PitchShiftPlugin::~PitchShiftPlugin()
{
    semitonesUp->removeListener (this);
}

std::unique_ptr<PitchShiftPlugin::Shifter> PitchShiftPlugin::makeShifter (float semitones) const
{
    using RB = RubberBand::RubberBandStretcher;

    auto shifter = std::make_unique<Shifter>();

    // The finer engine: the faster one lands a shifted steady tone several cents off its pitch.
    // Its short window keeps that accuracy at about half the cost and latency of the standard one.
    shifter->stretcher = std::make_unique<RB> ((size_t) juce::roundToInt (sampleRate), 2,
                                               RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionWindowShort
                                                 | RB::OptionPitchHighConsistency | RB::OptionChannelsTogether,
                                               1.0, std::pow (2.0, semitones / 12.0));
    auto& stretcher = *shifter->stretcher;
    stretcher.setMaxProcessSize ((size_t) blockSize);

    // The stretcher sets up its resampler the first times it consumes input, allocating. Running
    // silence through it here gets that done before the audio thread calls it; what it gives back
    // is silence, so the stream simply continues from it. Holding back the stretcher's preferred
    // lead of silence as well makes its output line up with a fixed delay from then on.
    juce::HeapBlock<float> silence ((size_t) blockSize, true);
    float* channels[] = { silence.get(), silence.get() };
    const auto warmUp = (int) stretcher.getPreferredStartPad() + 16 * blockSize;

    for (int done = 0; done < warmUp; done += blockSize)
    {
        stretcher.process (channels, (size_t) juce::jmin (blockSize, warmUp - done), false);

        while (stretcher.available() > 0)
            stretcher.retrieve (channels, (size_t) juce::jmin (blockSize, stretcher.available()));

        juce::FloatVectorOperations::clear (silence.get(), blockSize);
    }

    return shifter;
}

void PitchShiftPlugin::initialise (const PluginInitialisationInfo& info)
{
    sampleRate = info.sampleRate;
    blockSize = info.blockSizeSamples;
    spare.setSize (1, blockSize);
    shifters.install (makeShifter (semitonesUp->getCurrentValue()));
    latencySamples = (int) shifters.current()->stretcher->getStartDelay() + 2 * blockSize;
    primed = false;
}

void PitchShiftPlugin::deinitialise()
{
    shifters.install (nullptr);
    sampleRate = 0.0;
}

void PitchShiftPlugin::reset()
{
    // A stretcher reset would throw away the run-in that keeps it from allocating; the reserve
    // refills instead.
    primed = false;
}

void PitchShiftPlugin::currentValueChanged (AutomatableParameter&)
{
    if (sampleRate > 0.0)
        shifters.publish (makeShifter (semitonesUp->getCurrentValue()));
}

void PitchShiftPlugin::shift (Shifter& shifter, float* left, float* right, int numSamples) noexcept
{
    auto& stretcher = *shifter.stretcher;
    float* channels[] = { left, right };

    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int num = juce::jmin (blockSize, numSamples - done);
        const float* in[] = { left + done, right + done };
        stretcher.process (in, (size_t) num, false);

        const int available = juce::jmax (0, stretcher.available());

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
            stretcher.retrieve (out, (size_t) toRead);

        for (auto* c : channels)
            juce::FloatVectorOperations::clear (c + done, missing);
    }
}

void PitchShiftPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.bufferForMidiMessages != nullptr)
        transposeNotes (*rc.bufferForMidiMessages, juce::roundToInt (semitonesUp->getCurrentValue()));

    bool replaced = false;
    auto* shifter = shifters.current (&replaced);

    if (replaced)
        primed = false;

    auto* buffer = rc.destBuffer;

    if (shifter == nullptr || buffer == nullptr || rc.bufferNumSamples <= 0 || buffer->getNumChannels() == 0)
        return;

    auto* left = buffer->getWritePointer (0, rc.bufferStartSample);

    if (buffer->getNumChannels() > 1)
    {
        shift (*shifter, left, buffer->getWritePointer (1, rc.bufferStartSample), rc.bufferNumSamples);
        return;
    }

    for (int done = 0; done < rc.bufferNumSamples; done += blockSize)
    {
        const int num = juce::jmin (blockSize, rc.bufferNumSamples - done);
        juce::FloatVectorOperations::copy (spare.getWritePointer (0), left + done, num);
        shift (*shifter, left + done, spare.getWritePointer (0), num);
    }
}

} // namespace daw
