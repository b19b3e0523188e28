/*
 * Runs a rack, defined in the host's racks state, as a plugin. Up to two buffer channels go into
 * chosen input pins, the rack's graph processes them, and chosen output pins come back mixed with
 * the dry signal. compileRack builds a RackRenderGraph from the rack's state, and initialise
 * installs one. While the instance is prepared, a change of its rack type or of the rack's own
 * tree compiles, prepares and publishes a new graph, and a timer collects the replaced graphs
 * until the swap settles. applyToBuffer renders in pieces no larger than the graph's maximum block
 * size, and the rack's MIDI output replaces the incoming MIDI.
 */
#include "daw/plugins/RackInstance.h"
#include "daw/PluginHost.h"

namespace daw
{

const char* RackInstance::xmlTypeName = "rack";

namespace
{
    // gainOf turns -100 dB, the floor of the gain parameters, into silence.
    constexpr float minGainDb = -100.0f, maxGainDb = 24.0f;
    constexpr float maxPin = 64.0f;

    float gainOf (const AutomatableParameter& dB) noexcept
    {
        return juce::Decibels::decibelsToGain (dB.getCurrentValue(), minGainDb);
    }
}

RackInstance::RackInstance (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      dryGain (addParam ("dry", "Dry level", "dry", { 0.0f, 1.0f }, 0.0f)),
      wetGain (addParam ("wet", "Wet level", "wet", { 0.0f, 1.0f }, 1.0f)),
      leftInDb (addParam ("left input", "Left input gain", "leftInDb", { minGainDb, maxGainDb }, 0.0f)),
      rightInDb (addParam ("right input", "Right input gain", "rightInDb", { minGainDb, maxGainDb }, 0.0f)),
      leftOutDb (addParam ("left output", "Left output gain", "leftOutDb", { minGainDb, maxGainDb }, 0.0f)),
      rightOutDb (addParam ("right output", "Right output gain", "rightOutDb", { minGainDb, maxGainDb }, 0.0f)),
      leftTo (state, "leftTo", 1.0f, { 0.0f, maxPin }, AtomicStateValue::Kind::integer),
      rightTo (state, "rightTo", 2.0f, { 0.0f, maxPin }, AtomicStateValue::Kind::integer),
      leftFrom (state, "leftFrom", 1.0f, { 0.0f, maxPin }, AtomicStateValue::Kind::integer),
      rightFrom (state, "rightFrom", 2.0f, { 0.0f, maxPin }, AtomicStateValue::Kind::integer),
      racks (host != nullptr ? host->getRacksState() : juce::ValueTree())
{
    // The own state is watched for a change of rack type, and the racks tree for edits to the rack
    // itself.
    state.addListener (this);
    racks.addListener (this);
}

RackInstance::~RackInstance()
{
    // The timer is stopped first so timerCallback cannot run while the object is being torn down.
    stopTimer();
    racks.removeListener (this);
    state.removeListener (this);
}

EditItemID RackInstance::getRackTypeID() const
{
    return EditItemID::fromVar (state[rackTypeProperty]);
}

juce::ValueTree RackInstance::getRackState() const
{
    return findRackState (racks, getRackTypeID());
}

juce::String RackInstance::getName() const
{
    const auto name = getRackState()[rackstate::name].toString();
    return name.isNotEmpty() ? name : "Rack";
}

//==============================================================================
std::unique_ptr<RackRenderGraph> RackInstance::compileRack() const
{
    RackRenderGraph::Layout layout;
    const auto rack = getRackState();

    // Without a rack state or a host the layout stays empty with rackExists false, but a graph is
    // still returned.
    if (rack.isValid() && host != nullptr)
    {
        layout.rackExists = true;
        layout.rackID = getRackTypeID();
        layout.numInputPins = getNumRackPins (rack, true);
        layout.numOutputPins = getNumRackPins (rack, false);
        layout.connections = getRackConnections (rack);

        for (auto child : rack)
        {
            // A rack inside a rack could end up inside itself.
            if (! child.hasType (rackstate::pluginType) || child["type"].toString() == xmlTypeName)
                continue;

            // A child state for which the host has no plugin is left out of the layout.
            if (auto p = host->getPluginForState (child))
                layout.plugins.push_back (p);
        }
    }

    return std::make_unique<RackRenderGraph> (layout);
}

void RackInstance::initialise (const PluginInitialisationInfo& info)
{
    // Kept so rackChanged can prepare recompiled graphs the same way; while it is empty, rack
    // edits are ignored.
    preparedFor = info;
    auto rack = compileRack();
    rack->prepare (info);
    hasCompiledRack = rack->isRackPresent();
    graphs.install (std::move (rack));
}

void RackInstance::deinitialise()
{
    preparedFor.reset();
    hasCompiledRack = false;
    graphs.install (nullptr);
}

bool RackInstance::affectsRack (const juce::ValueTree& tree) const
{
    // A property change on the racks root itself counts as a change to this rack.
    if (tree == racks)
        return true;

    return tree.hasType (rackstate::rackType) && EditItemID::fromID (tree) == getRackTypeID();
}

void RackInstance::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == state)
    {
        if (property == rackTypeProperty)
            rackChanged();

        return;
    }

    // The rack's own properties, or those of its pins and wires; plugins follow their own state.
    if (affectsRack (tree) || (! tree.hasType (rackstate::pluginType) && affectsRack (tree.getParent())))
        rackChanged();
}

void RackInstance::rackChanged()
{
    // Without a preparation there is nothing to copy; initialise compiles afresh in any case.
    if (! preparedFor.has_value())
        return;

    auto rack = compileRack();
    rack->prepare (*preparedFor);
    hasCompiledRack = rack->isRackPresent();
    graphs.publish (std::move (rack));
    // Replaced graphs are collected every 100 ms until graphs reports that it has settled.
    startTimer (100);
}

void RackInstance::timerCallback()
{
    graphs.collectGarbage();

    if (graphs.isSettled())
        stopTimer();
}

//==============================================================================
void RackInstance::applyToBuffer (const PluginRenderContext& context)
{
    auto* rack = graphs.current();

    if (rack == nullptr || ! rack->isRackPresent() || context.destBuffer == nullptr)
        return;

    // The collected MIDI is cleared once per block because renderRack merges into it for every
    // piece.
    rack->getCollectedMidi().clear();

    for (int done = 0; done < context.bufferNumSamples;)
    {
        const int num = juce::jmin (rack->getMaxBlockSize(), context.bufferNumSamples - done);
        renderRack (*rack, context, done, num);
        done += num;
    }

    if (auto* midi = context.bufferForMidiMessages)
    {
        // The incoming all-notes-off flag survives the replacement of the messages by the rack's
        // output.
        const bool allNotesOff = midi->isAllNotesOff;
        midi->clear();
        midi->mergeFrom (rack->getCollectedMidi());
        midi->isAllNotesOff = allNotesOff;
    }
}

void RackInstance::renderRack (RackRenderGraph& rack, const PluginRenderContext& context, int offset, int numSamples) noexcept
{
    auto& dest = *context.destBuffer;
    const int start = context.bufferStartSample + offset;
    // Only the first two buffer channels take part in the rack.
    const int numChannels = juce::jmin (2, dest.getNumChannels());

    // Audio into the input pins.
    auto& input = rack.getInputAudio();
    input.clear (0, numSamples);

    const int toPins[] = { leftTo.getInt(), rightTo.getInt() };
    const float inputGains[] = { gainOf (*leftInDb), gainOf (*rightInDb) };

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const int pinChannel = rackstate::channelOfPin (toPins[ch]);

        // A negative pin channel, a pin past the rack's input count or a channel the input buffer
        // lacks leaves that side with no input.
        if (pinChannel >= 0 && toPins[ch] < rack.getNumInputPins() && pinChannel < input.getNumChannels())
            input.addFrom (pinChannel, 0, dest, ch, start, numSamples, inputGains[ch]);
    }

    // This part's MIDI into the MIDI pin; the first part also takes anything stamped before it,
    // the last anything stamped after it.
    auto& inputMidi = rack.getInputMidi();
    inputMidi.clear();

    if (auto* midi = context.bufferForMidiMessages)
    {
        const bool isFirst = offset == 0;
        const bool isLast = offset + numSamples >= context.bufferNumSamples;

        for (int i = 0; i < midi->size(); ++i)
        {
            const auto& m = (*midi)[i];
            const double time = m.timeStamp - start;

            // For example, 1000 samples split as 512 and 488: a message at 600 gets time 88 in the
            // second piece, one stamped before the block goes to the first piece at 0, and one
            // stamped at 1000 or later goes to the last piece at 487.
            if ((time >= 0.0 || isFirst) && (time < numSamples || isLast))
                inputMidi.add (midi->getRawData (i), m.size, juce::jlimit (0.0, (double) numSamples - 1.0, time), m.sourceId);
        }

        // Only the first piece carries the all-notes-off flag, so it is acted on once per block.
        inputMidi.isAllNotesOff = isFirst && midi->isAllNotesOff;
    }

    rack.process (context, numSamples);

    // The output pins, mixed with the dry signal.
    const auto& output = rack.getOutputAudio();
    const int fromPins[] = { leftFrom.getInt(), rightFrom.getInt() };
    const float outputGains[] = { gainOf (*leftOutDb), gainOf (*rightOutDb) };
    const float dry = dryGain->getCurrentValue();
    const float wet = wetGain->getCurrentValue();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = dest.getWritePointer (ch, start);
        // The dry gain is applied first; it defaults to 0, so by default only the rack's output is
        // heard, and an unusable output pin leaves just the scaled dry signal.
        juce::FloatVectorOperations::multiply (samples, dry, numSamples);

        const int pinChannel = rackstate::channelOfPin (fromPins[ch]);

        if (pinChannel >= 0 && fromPins[ch] < rack.getNumOutputPins() && pinChannel < output.getNumChannels())
            juce::FloatVectorOperations::addWithMultiply (samples, output.getReadPointer (pinChannel), wet * outputGains[ch], numSamples);
    }

    // Each piece's output MIDI is merged with the piece's start passed along and handed back after
    // the last piece.
    rack.getCollectedMidi().mergeFrom (rack.getOutputMidi(), start);
}

} // namespace daw
