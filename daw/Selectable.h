#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace daw
{

class Selectable;

/** Told when a selectable object changes or is about to go away. */
class SelectableListener
{
public:
    virtual ~SelectableListener() = default;
    virtual void selectableObjectChanged (Selectable*) {}
    virtual void selectableObjectAboutToBeDeleted (Selectable*) = 0;
};

/** Anything that can be selected in the editor: tracks, clips, plugins, edits. Message thread only. */
class Selectable
{
public:
    Selectable() = default;
    virtual ~Selectable();

    virtual juce::String getSelectableDescription() = 0;

    void addSelectableListener (SelectableListener* l)       { listeners.add (l); }
    void removeSelectableListener (SelectableListener* l)    { listeners.remove (l); }

    void changed();

    /** Tells listeners (selection managers, views) that this object is going away; safe to call
        more than once. */
    void notifyListenersOfDeletion();

private:
    juce::ListenerList<SelectableListener> listeners;
    bool hasNotifiedDeletion = false;

    JUCE_DECLARE_NON_COPYABLE (Selectable)
};

} // namespace daw
