/*
 * Holds the selected objects and listens to each, so that an object about to be deleted drops out
 * of the selection. select either replaces the selection or adds to it, and changes listener
 * registrations only for objects that enter or leave. Adding, deselecting and deletion send a
 * change message only when the set changed; replacing sends one unless s already is the sole
 * selection.
 */
#include "daw/SelectionManager.h"

namespace daw
{

SelectionManager::SelectionManager (Engine& e) : engine (e) {}

SelectionManager::~SelectionManager()
{
    for (auto* s : selected)
        s->removeSelectableListener (this);
}

void SelectionManager::select (Selectable* s, bool addToSelection)
{
    if (! addToSelection)
    {
        // Selecting the sole selected object again changes nothing and sends no message.
        if (s != nullptr && selected.size() == 1 && selected.getFirst() == s)
            return;

        for (auto* old : selected)
            if (old != s)
                old->removeSelectableListener (this);

        // An object that stays selected keeps its one registration, so it is neither removed nor
        // added twice.
        const bool wasSelected = selected.contains (s);
        selected.clearQuick();

        if (s != nullptr)
        {
            selected.add (s);

            if (! wasSelected)
                s->addSelectableListener (this);
        }

        // Sent even when the selection was already empty and s is null.
        sendChangeMessage();
        return;
    }

    if (s != nullptr && ! selected.contains (s))
    {
        selected.add (s);
        s->addSelectableListener (this);
        sendChangeMessage();
    }
}

void SelectionManager::deselect (Selectable* s)
{
    if (selected.contains (s))
    {
        selected.removeFirstMatchingValue (s);
        s->removeSelectableListener (this);
        sendChangeMessage();
    }
}

void SelectionManager::deselectAll()
{
    if (selected.isEmpty())
        return;

    for (auto* s : selected)
        s->removeSelectableListener (this);

    selected.clear();
    sendChangeMessage();
}

bool SelectionManager::isSelected (const Selectable* s) const
{
    // The const_cast only serves the lookup; nothing is changed through it.
    return selected.contains (const_cast<Selectable*> (s));
}

void SelectionManager::selectableObjectAboutToBeDeleted (Selectable* s)
{
    // The object is already telling its listeners; just forget it.
    if (selected.contains (s))
    {
        selected.removeAllInstancesOf (s);
        sendChangeMessage();
    }
}

} // namespace daw
