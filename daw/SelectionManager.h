/*
 * Declares the selection holder, which broadcasts changes and privately listens to each selected
 * object. Outside code therefore cannot call the listener callbacks, and a deleted object leaves
 * the selection. selectOnly is select without adding.
 */
#pragma once

#include "daw/Selectable.h"

namespace daw
{

class Engine;

/** The current selection; broadcasts a change whenever it changes. Message thread only. */
class SelectionManager : public juce::ChangeBroadcaster,
                         private SelectableListener
{
public:
    explicit SelectionManager (Engine&);
    ~SelectionManager() override;

    void select (Selectable*, bool addToSelection = false);
    void selectOnly (Selectable* s)               { select (s, false); }
    void deselect (Selectable*);
    void deselectAll();

    bool isSelected (const Selectable*) const;
    int getNumObjectsSelected() const             { return selected.size(); }

    Engine& engine;

private:
    // Raw pointers; the listener registration is what removes an object from this list before it
    // is deleted.
    juce::Array<Selectable*> selected;

    void selectableObjectAboutToBeDeleted (Selectable*) override;
};

} // namespace daw
