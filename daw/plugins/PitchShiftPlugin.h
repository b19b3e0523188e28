#pragma once

#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/RealtimeSwap.h"

#include <memory>

namespace RubberBand { class RubberBandStretcher; }

namespace daw
{

/** Shifts the pitch of up to two channels by `semitonesUp` with Rubber Band's real-time
    stretcher, and moves the MIDI notes passing through by the same amount, rounded.

    Rubber Band allocates when it first meets a pitch ratio, so the audio thread never changes a
    stretcher's ratio: each shift gets its own stretcher, made and run in on the message thread
    (or in initialise()) and handed over without locks. A change of the shift therefore restarts
    the sound after the new stretcher's delay. The shifted sound comes out after the stretcher's
    own delay plus a reserve of two blocks that evens out its uneven output (getLatencySamples()). */
class PitchShiftPlugin : public BuiltInPlugin,
                         private AutomatableParameter::Listener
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
    struct Shifter;

    RealtimeSwap<Shifter> shifters;
    juce::AudioBuffer<float> spare;        // the second channel when the buffer is mono
    double sampleRate = 0.0;
    int blockSize = 512;
    int latencySamples = 0;
    bool primed = false;

    std::unique_ptr<Shifter> makeShifter (float semitones) const;
    void shift (Shifter&, float* left, float* right, int numSamples) noexcept;
    void currentValueChanged (AutomatableParameter&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShiftPlugin)
};

} // namespace daw
