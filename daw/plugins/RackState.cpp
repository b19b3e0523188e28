/*
 * Converts rack wires to and from "CONNECTION" trees, finds one rack among the children of a
 * "RACKS" tree, counts its pins, and builds a new rack whose inputs are wired straight to its
 * outputs.
 */
#include "daw/plugins/RackState.h"

namespace daw
{

RackConnection RackConnection::fromState (const juce::ValueTree& v)
{
    using namespace rackstate;
    // A missing pin property reads as 0, which is the MIDI pin.
    return { EditItemID::fromVar (v[src]), (int) v[srcPin], EditItemID::fromVar (v[dst]), (int) v[dstPin] };
}

juce::ValueTree RackConnection::toState() const
{
    using namespace rackstate;
    juce::ValueTree v (connectionType);
    // Ids are stored as strings.
    v.setProperty (src, source.toString(), nullptr);
    v.setProperty (srcPin, sourcePin, nullptr);
    v.setProperty (dst, dest.toString(), nullptr);
    v.setProperty (dstPin, destPin, nullptr);
    return v;
}

juce::ValueTree findRackState (const juce::ValueTree& racks, EditItemID rackID)
{
    // An invalid id matches nothing. Otherwise the first child of rack type with that id is
    // returned.
    if (rackID.isValid())
        for (auto child : racks)
            if (child.hasType (rackstate::rackType) && EditItemID::fromID (child) == rackID)
                return child;

    return {};
}

juce::Array<RackConnection> getRackConnections (const juce::ValueTree& rack)
{
    juce::Array<RackConnection> result;

    for (auto child : rack)
        if (child.hasType (rackstate::connectionType))
            result.add (RackConnection::fromState (child));

    return result;
}

int getNumRackPins (const juce::ValueTree& rack, bool inputs)
{
    int num = 0;

    // Counts children by type alone, so pin names play no part.
    for (auto child : rack)
        num += child.hasType (inputs ? rackstate::inputType : rackstate::outputType) ? 1 : 0;

    return num;
}

juce::ValueTree createEmptyRackState (EditItemID rackID, const juce::String& rackName)
{
    using namespace rackstate;

    juce::ValueTree rack (rackType);
    rackID.writeID (rack, nullptr);
    rack.setProperty (name, rackName, nullptr);

    // This order puts the pins at indexes 0, 1 and 2, which match the MIDI pin and the first two
    // audio pins.
    const char* const pinNames[] = { "midi", "left", "right" };

    for (auto* pin : pinNames)
        rack.appendChild (juce::ValueTree (inputType, { { name, juce::String (pin) + " in" } }), nullptr);

    for (auto* pin : pinNames)
        rack.appendChild (juce::ValueTree (outputType, { { name, juce::String (pin) + " out" } }), nullptr);

    // The rack id as source means the input pin, and as dest the output pin with the same number.
    for (int pin = 0; pin < (int) std::size (pinNames); ++pin)
        rack.appendChild (RackConnection { rackID, pin, rackID, pin }.toState(), nullptr);

    return rack;
}

} // namespace daw
