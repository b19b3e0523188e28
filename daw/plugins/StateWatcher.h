#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace daw
{

/** Calls back on the message thread whenever anything inside a plugin's state tree changes: a
    property of the tree or of a child, or a child added, removed or moved. Plugins whose settings
    are text or child trees (mappings, connections, sounds) use it to rebuild what the audio thread
    reads. */
class StateWatcher : private juce::ValueTree::Listener
{
public:
    StateWatcher (juce::ValueTree stateToWatch, std::function<void()> onChange)
        : state (std::move (stateToWatch)), callback (std::move (onChange))
    {
        state.addListener (this);
    }

    ~StateWatcher() override    { state.removeListener (this); }

private:
    juce::ValueTree state;
    std::function<void()> callback;

    void changed()                                                          { if (callback) callback(); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { changed(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override              { changed(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override       { changed(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override               { changed(); }
    void valueTreeRedirected (juce::ValueTree&) override                                { changed(); }

    JUCE_DECLARE_NON_COPYABLE (StateWatcher)
};

} // namespace daw
