#pragma once

#include "daw/Plugin.h"
#include "daw/plugins/RackState.h"

#include <memory>
#include <vector>

namespace daw
{

/** A rack compiled for rendering: its plugins in an order where every plugin comes after the
    ones that feed it, each with the wires into it resolved to buffers.

    Built and prepared off the audio thread (prepare() allocates and acquires the plugins; the
    destructor releases them), then processed on the audio or render thread without locks or
    allocation. A wire that would close a loop is left out, as are wires to pins or plugins that
    do not exist and wires between a MIDI pin and an audio pin. */
class RackRenderGraph
{
public:
    /** What a rack holds, read from its tree on the message thread. */
    struct Layout
    {
        bool rackExists = false;                    // false: the instance's rack type is missing
        EditItemID rackID;
        int numInputPins = 0, numOutputPins = 0;    // the MIDI pin included
        std::vector<Plugin::Ptr> plugins;           // in tree order
        juce::Array<RackConnection> connections;
    };

    explicit RackRenderGraph (const Layout&);
    ~RackRenderGraph();

    /** Allocates the buffers and acquires the plugins. Never on the audio thread. */
    void prepare (const PluginInitialisationInfo&);

    /** False for the stand-in of a rack type that does not exist, which nothing should run. */
    bool isRackPresent() const noexcept                      { return rackExists; }

    int getMaxBlockSize() const noexcept                     { return maxBlockSize; }
    int getNumInputPins() const noexcept                     { return numInputPins; }
    int getNumOutputPins() const noexcept                    { return numOutputPins; }

    /** The rack's input pins: audio pin p is channel p - 1; MIDI goes in getInputMidi(). */
    juce::AudioBuffer<float>& getInputAudio() noexcept       { return inputAudio; }
    MidiMessageArray& getInputMidi() noexcept                { return *inputMidi; }
    const juce::AudioBuffer<float>& getOutputAudio() const noexcept { return outputAudio; }
    const MidiMessageArray& getOutputMidi() const noexcept   { return *outputMidi; }

    /** Scratch space for the MIDI the rack produces over a whole host block. */
    MidiMessageArray& getCollectedMidi() noexcept            { return *collectedMidi; }

    /** Runs the plugins on what the input pins hold and fills the output pins. numSamples is at
        most getMaxBlockSize(); the outer context gives time, tempo and the aux buses. */
    void process (const PluginRenderContext& outer, int numSamples) noexcept;

private:
    static constexpr int rackInputs = -1;    // a route's source: the rack's own inputs

    struct Route
    {
        int sourceNode = rackInputs;
        int sourcePin = 0;
        int destPin = 0;
    };

    struct Node
    {
        Plugin::Ptr plugin;
        Plugin::RenderUse use = 0;
        std::vector<Route> inputs;
        int numMidiInputs = 0;
        juce::AudioBuffer<float> audio;
        std::unique_ptr<MidiMessageArray> midi;
    };

    std::vector<Node> nodes;
    std::vector<Route> outputRoutes;
    int numOutputMidiRoutes = 0;
    const bool rackExists;
    int numInputPins = 0, numOutputPins = 0;
    int maxBlockSize = 0;
    bool prepared = false;

    juce::AudioBuffer<float> inputAudio, outputAudio;
    std::unique_ptr<MidiMessageArray> inputMidi, outputMidi, collectedMidi;

    void addRoute (const Route&, juce::AudioBuffer<float>& destAudio, MidiMessageArray& destMidi, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE (RackRenderGraph)
};

} // namespace daw
