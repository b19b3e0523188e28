#pragma once

#include "daw/Plugin.h"
#include "daw/Selectable.h"
#include "daw/plugins/RackState.h"

namespace daw
{

class Edit;

/** A rack: a small graph of plugins between its own input and output pins, kept as a "RACK" tree
    in the edit's rack list (see RackState.h for the tree). Tracks use it through rack instances
    (plugin type "rack"), any number of which may refer to one rack type; they share its plugins.

    The tree is the single source of truth: this object only reads and edits it, so undo and a
    reloaded edit need nothing more. Message thread only. */
class RackType : public juce::ReferenceCountedObject,
                 public Selectable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RackType>;

    RackType (Edit&, const juce::ValueTree& rackState);
    ~RackType() override;

    Edit& edit;
    juce::ValueTree state;
    const EditItemID rackID;

    juce::String getName() const;
    void setName (const juce::String&);
    juce::String getSelectableDescription() override        { return getName(); }

    //==============================================================================
    /** Pin names in pin order; pin 0 is the MIDI pin. */
    juce::StringArray getInputNames() const;
    juce::StringArray getOutputNames() const;

    /** Adds a pin at the end; returns its number. */
    int addInput (const juce::String& name);
    int addOutput (const juce::String& name);

    //==============================================================================
    /** The rack's plugins, in tree order. */
    juce::ReferenceCountedArray<Plugin> getPlugins() const;
    Plugin::Ptr findPlugin (EditItemID) const;

    /** Moves the plugin's state into the rack (out of wherever it was). With connectInSeries, the
        plugin is wired in front of the rack's outputs: what fed output pins 0 to 2 now feeds the
        plugin's pins, and the plugin's pins feed the outputs. Returns false for a null plugin, one
        that is already in this rack, and a rack instance (racks do not nest). */
    bool addPlugin (const Plugin::Ptr&, bool connectInSeries = true);

    /** Takes the plugin and every connection to or from it out of the rack. */
    void removePlugin (Plugin&);

    //==============================================================================
    juce::Array<RackConnection> getConnections() const;

    /** Adds a wire; false (and nothing changes) when an end is neither the rack nor one of its
        plugins, a pin does not exist there, or the wire exists already. The rack's id as source
        means its inputs, as destination its outputs. */
    bool addConnection (EditItemID source, int sourcePin, EditItemID dest, int destPin);
    bool removeConnection (EditItemID source, int sourcePin, EditItemID dest, int destPin);

    /** The number of pins a plugin in a rack has: MIDI, left and right. */
    static constexpr int numPluginPins = 3;

private:
    bool isValidEnd (EditItemID, int pin, bool asSource) const;
    int addPin (const juce::Identifier& type, const juce::String& name);
    juce::StringArray getPinNames (const juce::Identifier& type) const;

    JUCE_DECLARE_NON_COPYABLE (RackType)
};

} // namespace daw
