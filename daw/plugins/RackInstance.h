#pragma once

#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/RackRenderGraph.h"
#include "daw/plugins/RealtimeSwap.h"

#include <juce_events/juce_events.h>

namespace daw
{

/** A rack on a track (plugin type "rack"): runs the plugins of the rack type its `rackType`
    property names, between the rack's input and output pins.

    The track's left and right channels enter the rack at input pins `leftTo` and `rightTo` (1
    and 2), after the input gains `leftInDb` and `rightInDb`; the track's MIDI enters at pin 0.
    What output pins `leftFrom` and `rightFrom` (1 and 2) give, after `leftOutDb` and
    `rightOutDb`, is mixed at `wet` (1) with the track's own audio at `dry` (0); the MIDI of output
    pin 0 goes on down the track.

    An instance whose rack type does not exist (never made, or removed) passes its audio and MIDI
    unchanged. Racks inside racks are not run.

    The compiled rack reaches the audio thread through a RealtimeSwap: it is built on the message
    thread when the instance is initialised and again whenever the rack's plugins, pins or wires
    change, so the audio thread never locks or allocates for it. */
class RackInstance : public BuiltInPlugin,
                     private juce::ValueTree::Listener,
                     private juce::Timer
{
public:
    explicit RackInstance (const PluginCreationInfo&);
    ~RackInstance() override;

    static const char* xmlTypeName;
    static inline const juce::Identifier rackTypeProperty { "rackType" };

    /** The rack type's name; "Rack" while it has none. */
    juce::String getName() const override;
    juce::String getPluginType() override                   { return xmlTypeName; }
    bool takesMidiInput() override                          { return true; }

    void initialise (const PluginInitialisationInfo&) override;
    void deinitialise() override;
    void applyToBuffer (const PluginRenderContext&) override;

    EditItemID getRackTypeID() const;

    /** The rack's state in the edit; invalid when the rack type does not exist. */
    juce::ValueTree getRackState() const;

    /** Whether the audio thread runs a compiled rack (false: the audio passes unchanged). For
        tests and diagnostics; message thread. */
    bool isRunningRack() const                              { return hasCompiledRack; }

    const AutomatableParameter::Ptr dryGain, wetGain, leftInDb, rightInDb, leftOutDb, rightOutDb;

private:
    AtomicStateValue leftTo, rightTo, leftFrom, rightFrom;
    juce::ValueTree racks;
    RealtimeSwap<RackRenderGraph> graphs;
    std::optional<PluginInitialisationInfo> preparedFor;
    bool hasCompiledRack = false;

    std::unique_ptr<RackRenderGraph> compileRack() const;
    void rackChanged();
    bool affectsRack (const juce::ValueTree&) const;

    void renderRack (RackRenderGraph&, const PluginRenderContext&, int offset, int numSamples) noexcept;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override            { if (affectsRack (parent)) rackChanged(); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override     { if (affectsRack (parent)) rackChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override             { if (affectsRack (parent)) rackChanged(); }
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackInstance)
};

} // namespace daw
