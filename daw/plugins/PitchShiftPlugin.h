#pragma once

#include "daw/plugins/BuiltInPlugin.h"

#include <memory>

namespace RubberBand { class RubberBandStretcher; }

namespace daw
{

/** Shifts the pitch of up to two channels by `semitonesUp` with Rubber Band's real-time
    stretcher, and moves the MIDI notes passing through by the same amount, rounded.

    The stretcher is made in initialise() for the block size the graph renders, which keeps its
    processing free of allocation and locks. The shifted sound comes out after the stretcher's own
    delay plus a reserve of two blocks that evens out its uneven output (getLatencySamples()). */
class PitchShiftPlugin : public BuiltInPlugin
{
public:
    explicit PitchShiftPlugin (const PluginCreationInfo&);
    ~PitchShiftPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override                   { return "Pitch Shifter"; }
    juce::String getPluginType() override                   { return xmlTypeName; }
    bool takesMidiInput() override                          { return true; }

    void initialise (const PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    /** How many samples late the shifted sound is, once initialised. */
    int getLatencySamples() const noexcept                  { return latencySamples; }

    /** -24..24 semitones. */
    const AutomatableParameter::Ptr semitonesUp;

private:
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    juce::AudioBuffer<float> spare;        // the second channel when the buffer is mono
    int blockSize = 512;
    int latencySamples = 0;
    float appliedSemitones = 0.0f;
    bool primed = false;

    void shift (float* left, float* right, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShiftPlugin)
};

} // namespace daw
