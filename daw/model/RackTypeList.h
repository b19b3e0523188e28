#pragma once

#include "daw/model/RackType.h"

namespace daw
{

class Edit;

/** The edit's racks: one RackType per "RACK" child of its "RACKS" tree, in tree order. Follows
    the tree, so undo and replaced states keep it right. Message thread only. */
class RackTypeList : private juce::ValueTree::Listener
{
public:
    RackTypeList (Edit&, const juce::ValueTree& racksState);
    ~RackTypeList() override;

    int size() const                                        { return types.size(); }
    /** The rack type at index in list order, or null. */
    RackType::Ptr getRackType (int index) const             { return types[index]; }
    RackType::Ptr getRackTypeForID (EditItemID) const;
    const juce::ReferenceCountedArray<RackType>& getTypes() const  { return types; }
    juce::StringArray getNames() const;

    /** A new empty rack at the end of the list (inputs wired straight to outputs). An empty name
        becomes "Rack N", N the smallest number no rack of that name has. */
    RackType::Ptr addNewRack (const juce::String& name = {});

    /** The rack type a plugin description's identifier asks for: "rackpreset::-1" makes a new
        empty rack, "RACK__<i>" is the i-th rack type of the list. Null for anything else. */
    RackType::Ptr findOrCreateRackTypeFor (const juce::String& identifier);

    static inline const juce::String newEmptyRackIdentifier { "rackpreset::-1" };
    static inline const juce::String rackIndexPrefix { "RACK__" };

    /** Takes the rack type out of the edit. Instances that refer to it stay where they are and
        pass their audio unchanged. */
    void removeRackType (const RackType::Ptr&);

    Edit& edit;
    juce::ValueTree state;

private:
    juce::ReferenceCountedArray<RackType> types;

    void rebuildTypes();
    juce::String createUniqueName() const;

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override                  { rebuildTypes(); }

    JUCE_DECLARE_NON_COPYABLE (RackTypeList)
};

} // namespace daw
