#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

/** Identifies an item (track, clip, plugin) within one edit; stored as the tree property "id". */
struct EditItemID
{
    juce::uint64 id = 0;

    bool isValid() const noexcept                           { return id != 0; }
    juce::String toString() const                           { return juce::String ((juce::int64) id); }
    static EditItemID fromVar (const juce::var& v)          { return { (juce::uint64) v.toString().getLargeIntValue() }; }
    static EditItemID fromID (const juce::ValueTree& state) { return fromVar (state.getProperty ("id")); }
    void writeID (juce::ValueTree& state, juce::UndoManager* um) const { state.setProperty ("id", toString(), um); }

    bool operator== (const EditItemID& o) const noexcept    { return id == o.id; }
    bool operator!= (const EditItemID& o) const noexcept    { return id != o.id; }
};

/** Identifies an edit within a project: "projectID_itemID". A project id of 0 means no project. */
struct ProjectItemID
{
    int projectID = 0;
    int itemID = 0;

    static ProjectItemID createNewID (int projectID)
    {
        return { projectID, 1 + juce::Random::getSystemRandom().nextInt (0x7ffffff0) };
    }

    static ProjectItemID fromString (const juce::String& s)
    {
        return { s.upToFirstOccurrenceOf ("_", false, false).getIntValue(),
                 s.fromFirstOccurrenceOf ("_", false, false).getIntValue() };
    }

    int getProjectID() const noexcept   { return projectID; }
    bool isValid() const noexcept       { return itemID != 0; }
    juce::String toString() const       { return juce::String (projectID) + "_" + juce::String (itemID); }
};

} // namespace daw
