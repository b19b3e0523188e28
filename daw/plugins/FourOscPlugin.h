#pragma once

#include "daw/plugins/BuiltInPlugin.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace daw
{

/** A polyphonic subtractive synthesiser: four oscillators (JUCE's), each with a wave shape
    (`waveShape<n>`: 0 off, 1 sine, 2 triangle, 3 saw, 4 square, 5 noise), a tuning in semitones
    (`tune<n>`) and a level (`level<n>`, 0..1), summed through a state-variable filter
    (`filterType`: 0 off, 1 low-pass, 2 high-pass, 3 band-pass; `filterFreq`, `filterResonance`)
    whose cut-off an envelope moves by up to `filterAmount` octaves, and shaped by an amplitude
    envelope (`ampAttack`, `ampDecay` and `ampRelease` in seconds, `ampSustain` 0..1). Eight voices;
    the oldest gives way when all sound. */
class FourOscPlugin : public BuiltInPlugin
{
public:
    explicit FourOscPlugin (const PluginCreationInfo&);
    ~FourOscPlugin() override;

    static const char* xmlTypeName;
    static constexpr int numOscillators = 4;
    static constexpr int numVoices = 8;

    enum WaveShape { off, sine, triangle, saw, square, noise, numWaveShapes };
    enum FilterType { noFilter, lowPass, highPass, bandPass };

    juce::String getName() const override                   { return "4OSC"; }
    juce::String getPluginType() override                   { return xmlTypeName; }
    bool takesMidiInput() override                          { return true; }
    bool takesAudioInput() override                         { return false; }
    bool isSynth() override                                 { return true; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    struct OscillatorParams
    {
        AutomatableParameter::Ptr waveShape, tune, level;
    };

    std::array<OscillatorParams, numOscillators> oscParams;
    const AutomatableParameter::Ptr filterType, filterFreq, filterResonance, filterAmount,
                                    filterAttack, filterDecay, filterSustain, filterRelease,
                                    ampAttack, ampDecay, ampSustain, ampRelease, masterLevel;

private:
    struct Voice
    {
        std::array<juce::dsp::Oscillator<float>, numOscillators> oscillators;
        std::array<int, numOscillators> shapes {};
        juce::dsp::StateVariableTPTFilter<float> filter;
        juce::ADSR ampEnvelope, filterEnvelope;
        juce::Random random;
        int note = -1, channel = 0;
        float velocity = 0.0f;
        juce::uint32 startOrder = 0;
        bool active = false;
    };

    std::array<Voice, numVoices> voices;
    double sampleRate = 44100.0;
    juce::uint32 noteCounter = 0;

    void updateVoiceSettings (Voice&) noexcept;
    void startNote (int channel, int note, float velocity) noexcept;
    void stopNote (int channel, int note) noexcept;
    void renderVoices (juce::AudioBuffer<float>&, int start, int num) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FourOscPlugin)
};

} // namespace daw
