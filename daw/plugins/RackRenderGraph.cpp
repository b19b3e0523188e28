/*
 * Compiles a rack's layout into its plugins, ordered so that each runs after those that feed it,
 * then renders blocks through them. The constructor filters the layout's wires and resolves them
 * into per-node input routes and rack output routes. prepare() sizes every buffer and acquires
 * each plugin. process() walks the nodes in order, summing each node's routes into its buffers
 * before running its plugin, then sums the output routes into the rack's output buffers. The
 * caller fills the input audio from sample 0, and the input MIDI, before each process(); the
 * destructor releases what prepare() acquired.
 */
#include "daw/plugins/RackRenderGraph.h"
#include "daw/MidiMessageArray.h"

#include <map>

namespace daw
{

namespace
{
    /** Every plugin in a rack works on a stereo buffer, as it does on a track. */
    constexpr int pluginChannels = 2;
    // Every plugin has pins 0 to 2: the MIDI pin and then the two channels. A wire naming a plugin
    // pin at or above this is dropped.
    constexpr int pluginPins = rackstate::firstAudioPin + pluginChannels;

    /** Kahn's order over the plugins (ready plugins in tree order); plugins caught in a loop
        follow in tree order. Returns indexes into the layout's plugins. */
    std::vector<int> findProcessingOrder (int numPlugins, const std::vector<std::pair<int, int>>& edges)
    {
        // Counts how many wires still feed each plugin from a plugin not yet placed; a duplicated
        // wire counts twice and is taken off twice.
        std::vector<int> numFeeding ((size_t) numPlugins, 0);

        for (auto& e : edges)
            ++numFeeding[(size_t) e.second];

        std::vector<int> order;
        std::vector<bool> placed ((size_t) numPlugins, false);

        // Passes repeat as long as one of them places something, and a plugin freed earlier in the
        // same pass is placed in that pass. Example: three plugins with the single edge 2 to 0
        // give 1 and 2 in the first pass and 0 in the second.
        for (bool progress = true; progress;)
        {
            progress = false;

            for (int i = 0; i < numPlugins; ++i)
            {
                if (placed[(size_t) i] || numFeeding[(size_t) i] > 0)
                    continue;

                placed[(size_t) i] = true;
                order.push_back (i);
                progress = true;

                for (auto& e : edges)
                    if (e.first == i)
                        --numFeeding[(size_t) e.second];
            }
        }

        // Plugins still fed at this point sit in a loop or downstream of one. The constructor
        // later drops whichever of their wires point backwards.
        for (int i = 0; i < numPlugins; ++i)
            if (! placed[(size_t) i])
                order.push_back (i);

        return order;
    }

    bool isMidi (int pin) noexcept    { return pin == rackstate::midiPin; }
}

RackRenderGraph::RackRenderGraph (const Layout& layout)
    : rackExists (layout.rackExists),
      numInputPins (juce::jmax (0, layout.numInputPins)),
      numOutputPins (juce::jmax (0, layout.numOutputPins))
{
    const int numPlugins = (int) layout.plugins.size();
    // If two plugins share an id, the later one receives the wires.
    std::map<juce::uint64, int> indexOfPlugin;

    for (int i = 0; i < numPlugins; ++i)
        indexOfPlugin[layout.plugins[(size_t) i]->itemID().id] = i;

    auto pluginIndex = [&] (EditItemID id) { auto found = indexOfPlugin.find (id.id); return found == indexOfPlugin.end() ? -1 : found->second; };

    // Resolve each wire to (source plugin or rack inputs, pin) -> (dest plugin or rack outputs, pin).
    struct Wire { int source, sourcePin, dest, destPin; };    // dest -1: the rack's outputs
    std::vector<Wire> wires;
    std::vector<std::pair<int, int>> edges;

    for (auto& c : layout.connections)
    {
        // A wire is kept only if both of its ends are MIDI or both are audio, and neither pin is
        // negative.
        if (isMidi (c.sourcePin) != isMidi (c.destPin) || c.sourcePin < 0 || c.destPin < 0)
            continue;

        const bool fromRack = c.source == layout.rackID;
        const bool toRack = c.dest == layout.rackID;
        const int source = fromRack ? rackInputs : pluginIndex (c.source);
        const int dest = toRack ? -1 : pluginIndex (c.dest);

        if ((! fromRack && source < 0) || (! toRack && dest < 0))
            continue;

        // A rack end is bounded by the rack's own pin count, and a plugin end by pluginPins.
        if (c.sourcePin >= (fromRack ? numInputPins : pluginPins) || c.destPin >= (toRack ? numOutputPins : pluginPins))
            continue;

        wires.push_back ({ source, c.sourcePin, dest, c.destPin });

        // Only wires between plugins order the plugins. A plugin wired to itself adds no edge, and
        // its wire is dropped below because its source equals its dest.
        if (source >= 0 && dest >= 0 && source != dest)
            edges.emplace_back (source, dest);
    }

    const auto order = findProcessingOrder (numPlugins, edges);
    std::vector<int> position ((size_t) numPlugins, 0);

    // position inverts order: it maps each tree index to its node slot.
    for (int i = 0; i < numPlugins; ++i)
        position[(size_t) order[(size_t) i]] = i;

    nodes.resize ((size_t) numPlugins);

    for (int i = 0; i < numPlugins; ++i)
        nodes[(size_t) i].plugin = layout.plugins[(size_t) order[(size_t) i]];

    for (auto& w : wires)
    {
        // The rack inputs stay at -1, so they always count as coming before every node.
        const int source = w.source == rackInputs ? rackInputs : position[(size_t) w.source];
        const Route route { source, w.sourcePin, w.destPin };

        if (w.dest < 0)
        {
            // Output routes are kept whatever their source, since the outputs are summed only
            // after every node has run.
            outputRoutes.push_back (route);
            numOutputMidiRoutes += isMidi (w.destPin) ? 1 : 0;
            continue;
        }

        // Example: plugins A and B wired to each other are placed as A and then B, so A to B is
        // kept and B to A is dropped.
        const int dest = position[(size_t) w.dest];

        // A plugin only hears those processed before it: a wire back would close a loop.
        if (source >= dest)
            continue;

        auto& node = nodes[(size_t) dest];
        node.inputs.push_back (route);
        node.numMidiInputs += isMidi (w.destPin) ? 1 : 0;
    }
}

RackRenderGraph::~RackRenderGraph()
{
    // Releases only what prepare() acquired.
    if (prepared)
        for (auto& node : nodes)
            node.plugin->releaseFromRendering (node.use);
}

void RackRenderGraph::prepare (const PluginInitialisationInfo& info)
{
    if (prepared)
        return;

    // Uses at least 16 samples, even if the host reports fewer.
    maxBlockSize = juce::jmax (16, info.blockSizeSamples);

    // The audio channels are the pins after the MIDI pin, so 3 pins give 2 channels. At least one
    // channel is kept even when the rack has no audio pins.
    inputAudio.setSize (juce::jmax (1, numInputPins - rackstate::firstAudioPin), maxBlockSize);
    outputAudio.setSize (juce::jmax (1, numOutputPins - rackstate::firstAudioPin), maxBlockSize);
    // The MIDI arrays exist only after prepare(), so the MIDI getters must not be used before it.
    inputMidi = std::make_unique<MidiMessageArray>();
    outputMidi = std::make_unique<MidiMessageArray>();
    collectedMidi = std::make_unique<MidiMessageArray>();

    for (auto& node : nodes)
    {
        node.audio.setSize (pluginChannels, maxBlockSize);
        node.midi = std::make_unique<MidiMessageArray>();
        // The returned use is kept, so that process() can check it with isReadyFor() and the
        // destructor can release it.
        node.use = node.plugin->acquireForRendering ({ info.sampleRate, maxBlockSize });
    }

    prepared = true;
}

void RackRenderGraph::addRoute (const Route& route, juce::AudioBuffer<float>& destAudio, MidiMessageArray& destMidi, int numSamples) noexcept
{
    const bool fromRack = route.sourceNode == rackInputs;

    if (isMidi (route.sourcePin))
    {
        // A MIDI route merges the source's whole array for the block.
        destMidi.mergeFrom (fromRack ? *inputMidi : *nodes[(size_t) route.sourceNode].midi);
        return;
    }

    const auto& source = fromRack ? inputAudio : nodes[(size_t) route.sourceNode].audio;
    const int sourceChannel = rackstate::channelOfPin (route.sourcePin);
    const int destChannel = rackstate::channelOfPin (route.destPin);

    // addFrom sums, so several wires into the same pin are mixed. A channel missing on either side
    // is skipped.
    if (sourceChannel < source.getNumChannels() && destChannel < destAudio.getNumChannels())
        destAudio.addFrom (destChannel, 0, source, sourceChannel, 0, numSamples);
}

void RackRenderGraph::process (const PluginRenderContext& outer, int numSamples) noexcept
{
    if (! prepared)
        return;

    // Keeps the block within the buffers that prepare() sized.
    numSamples = juce::jmin (numSamples, maxBlockSize);

    for (auto& node : nodes)
    {
        node.audio.clear (0, numSamples);
        node.midi->clear();

        for (auto& route : node.inputs)
            addRoute (route, node.audio, *node.midi, numSamples);

        // Sorting is needed only when more than one array was merged in.
        if (node.numMidiInputs > 1)
            node.midi->sortByTimestamp();

        // A bypassed plugin passes on what it was given, as does one still initialised for another
        // graph with other settings.
        if (! node.plugin->isEnabledForAudio() || ! node.plugin->isReadyFor (node.use))
            continue;

        // A synthesiser makes its sound from its MIDI: the audio wired into it is replaced.
        if (node.plugin->isSynth())
            node.audio.clear (0, numSamples);

        auto context = outer;
        context.destBuffer = &node.audio;
        context.bufferStartSample = 0;
        context.bufferNumSamples = numSamples;
        context.bufferForMidiMessages = node.midi.get();
        node.plugin->applyToBuffer (context);
    }

    // Runs after every node, so each output route reads the final contents of its source node.
    outputAudio.clear (0, numSamples);
    outputMidi->clear();

    for (auto& route : outputRoutes)
        addRoute (route, outputAudio, *outputMidi, numSamples);

    if (numOutputMidiRoutes > 1)
        outputMidi->sortByTimestamp();
}

} // namespace daw
