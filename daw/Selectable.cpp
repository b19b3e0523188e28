/*
 * Tells listeners about an object's changes and its end; the deletion notice goes out once,
 * whether a subclass sends it first or the destructor does.
 */
#include "daw/Selectable.h"

namespace daw
{

Selectable::~Selectable()
{
    notifyListenersOfDeletion();
}

void Selectable::changed()
{
    listeners.call ([this] (SelectableListener& l) { l.selectableObjectChanged (this); });
}

void Selectable::notifyListenersOfDeletion()
{
    if (hasNotifiedDeletion)
        return;

    hasNotifiedDeletion = true;
    listeners.call ([this] (SelectableListener& l) { l.selectableObjectAboutToBeDeleted (this); });
}

} // namespace daw
