#pragma once

#include "daw/EditItemID.h"

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

/** How a rack is kept in the edit: the edit's "RACKS" tree holds one "RACK" tree per rack type,
    with its `id` and `name`, its pins ("INPUT" and "OUTPUT" children with a `name`, in pin order),
    its plugins ("PLUGIN" children) and the wires between them ("CONNECTION" children).

    Pin 0 of every input, output and plugin carries MIDI; pins 1 and 2 carry the left and right
    audio channels. The rack's own id stands for its inputs where it is the source of a connection
    and for its outputs where it is the destination. */
namespace rackstate
{
    inline const juce::Identifier racksType ("RACKS"), rackType ("RACK"), inputType ("INPUT"),
                                  outputType ("OUTPUT"), connectionType ("CONNECTION"), pluginType ("PLUGIN");
    inline const juce::Identifier name ("name"), src ("src"), srcPin ("srcPin"), dst ("dst"), dstPin ("dstPin");

    constexpr int midiPin = 0;
    constexpr int firstAudioPin = 1;

    /** The audio channel a pin carries (pin 1 = channel 0), or -1 for the MIDI pin. */
    constexpr int channelOfPin (int pin) noexcept     { return pin - firstAudioPin; }
}

/** One wire of a rack: from a pin of a plugin (or of the rack's inputs) to a pin of a plugin (or of
    the rack's outputs). */
struct RackConnection
{
    EditItemID source;
    int sourcePin = 0;
    EditItemID dest;
    int destPin = 0;

    static RackConnection fromState (const juce::ValueTree&);
    juce::ValueTree toState() const;

    bool operator== (const RackConnection& o) const noexcept
    {
        return source == o.source && sourcePin == o.sourcePin && dest == o.dest && destPin == o.destPin;
    }
};

/** The "RACK" child of a "RACKS" tree with this id; invalid when there is none. */
juce::ValueTree findRackState (const juce::ValueTree& racks, EditItemID rackID);

/** The connections of a "RACK" tree, in tree order. */
juce::Array<RackConnection> getRackConnections (const juce::ValueTree& rack);

/** The number of input or output pins of a "RACK" tree, the MIDI pin included. */
int getNumRackPins (const juce::ValueTree& rack, bool inputs);

/** A "RACK" tree with a MIDI, a left and a right input, the same outputs, and each input wired
    straight to its output: an empty rack passes what it gets unchanged. */
juce::ValueTree createEmptyRackState (EditItemID rackID, const juce::String& rackName);

} // namespace daw
