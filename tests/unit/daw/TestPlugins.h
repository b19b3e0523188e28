#pragma once

#include "daw/daw.h"

namespace daw::test
{

/** A synthesiser with exact output: a sine of amplitude 0.25 at each sounding note's frequency
    (A4 = 440 Hz). Its "channel" property (0 = any) chooses the MIDI channel it listens to. */
class SineSynth : public Plugin
{
public:
    static const char* xmlTypeName;

    explicit SineSynth (const PluginCreationInfo& info) : Plugin (info) {}

    juce::String getName() const override      { return "Sine synth"; }
    juce::String getPluginType() override        { return xmlTypeName; }
    bool isSynth() override                      { return true; }
    bool takesMidiInput() override               { return true; }

    void initialise (const PluginInitialisationInfo& info) override
    {
        sampleRate = info.sampleRate;
        wanted = state.getProperty ("channel", 0);    // read here: the audio thread never touches the tree
        sounding.fill (false);                          // each render starts from silence
        phases.fill (0.0);
        ++numInitialise;
    }
    void deinitialise() override                 { ++numDeinitialise; }
    void applyToBuffer (const PluginRenderContext&) override;

    int numInitialise = 0, numDeinitialise = 0;
    int numNoteOns = 0, numNoteOffs = 0;

    /** Edit time of the first note-on heard, or -1. */
    double firstNoteOnTime = -1.0;

private:
    double sampleRate = 44100.0;
    int wanted = 0;
    std::array<bool, 128> sounding {};
    std::array<double, 128> phases {};

    void handle (const juce::uint8* data, int size);
};

/** Multiplies the audio by its "gain" property. */
class GainPlugin : public Plugin
{
public:
    static const char* xmlTypeName;

    explicit GainPlugin (const PluginCreationInfo& info) : Plugin (info) {}

    juce::String getName() const override      { return "Gain"; }
    juce::String getPluginType() override        { return xmlTypeName; }
    void initialise (const PluginInitialisationInfo&) override { gain = (float) state.getProperty ("gain", 1.0); }
    void deinitialise() override {}
    void applyToBuffer (const PluginRenderContext& c) override
    {
        c.destBuffer->applyGain (c.bufferStartSample, c.bufferNumSamples, gain);
    }

    float gain = 1.0f;
};

void registerTestPlugins (Engine&);

} // namespace daw::test
