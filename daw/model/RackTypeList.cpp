/*
 * Keeps an array of RackType objects that mirrors the RACK children of the racks tree, in tree
 * order. As a listener on that tree it rebuilds the array when children are added, removed or
 * reordered, or when the tree is redirected. A rebuild reuses the object already made for a child
 * state, so pointers held elsewhere stay valid. Types that drop out of the tree are told of their
 * deletion.
 */
#include "daw/model/RackTypeList.h"
#include "daw/model/Edit.h"

namespace daw
{

RackTypeList::RackTypeList (Edit& e, const juce::ValueTree& v)
    : edit (e), state (v)
{
    // Builds the array before listening, so the listener never sees a half-built list.
    rebuildTypes();
    state.addListener (this);
}

RackTypeList::~RackTypeList()
{
    state.removeListener (this);

    // The list's own references go with it, so each remaining type is told now.
    for (auto* t : types)
        t->notifyListenersOfDeletion();
}

void RackTypeList::rebuildTypes()
{
    juce::ReferenceCountedArray<RackType> newTypes;

    for (auto child : state)
    {
        if (! child.hasType (rackstate::rackType))
            continue;

        RackType::Ptr type;

        // Matching by state keeps one object per rack across rebuilds.
        for (auto* existing : types)
            if (existing->state == child)
                type = existing;

        newTypes.add (type != nullptr ? type : RackType::Ptr (new RackType (edit, child)));
    }

    for (auto* old : types)
        if (! newTypes.contains (old))
            old->notifyListenersOfDeletion();

    types.swapWith (newTypes);
}

void RackTypeList::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == state)
        rebuildTypes();
}

void RackTypeList::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == state)
        rebuildTypes();
}

void RackTypeList::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == state)
        rebuildTypes();
}

RackType::Ptr RackTypeList::getRackTypeForID (EditItemID id) const
{
    for (auto* t : types)
        if (t->rackID == id)
            return t;

    return {};
}

juce::StringArray RackTypeList::getNames() const
{
    juce::StringArray names;

    for (auto* t : types)
        names.add (t->getName());

    return names;
}

juce::String RackTypeList::createUniqueName() const
{
    const auto names = getNames();

    // With names {"Rack 1", "Rack 3"} this returns "Rack 2"; the loop ends because only finitely
    // many names exist.
    for (int n = 1;; ++n)
        if (const auto name = "Rack " + juce::String (n); ! names.contains (name))
            return name;
}

RackType::Ptr RackTypeList::addNewRack (const juce::String& name)
{
    const auto id = edit.createNewItemID();
    state.appendChild (createEmptyRackState (id, name.isNotEmpty() ? name : createUniqueName()), nullptr);
    // appendChild calls valueTreeChildAdded synchronously, which rebuilds, so the new type is
    // already in the list here.
    return getRackTypeForID (id);
}

RackType::Ptr RackTypeList::findOrCreateRackTypeFor (const juce::String& identifier)
{
    if (identifier == newEmptyRackIdentifier)
        return addNewRack();

    if (identifier.startsWith (rackIndexPrefix))
        if (const auto index = identifier.substring (rackIndexPrefix.length()); index.containsOnly ("0123456789") && index.isNotEmpty())
            return getRackType (index.getIntValue());

    return {};
}

void RackTypeList::removeRackType (const RackType::Ptr& type)
{
    // A type not in this list leaves the tree unchanged.
    if (type != nullptr && types.contains (type.get()))
        state.removeChild (type->state, nullptr);
}

} // namespace daw
