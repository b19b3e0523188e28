#pragma once

#include "daw/Plugin.h"

namespace daw
{

class Edit;
class SelectionManager;

/** The plugins held by one parent tree (a track, or the edit's "MASTERPLUGINS"), in tree order. */
class PluginList
{
public:
    PluginList (Edit&, const juce::ValueTree& parent);

    /** Puts the plugin at index among the list's plugins (-1 or past the end appends), taking its
        state out of any previous parent, and selects it when a selection manager is given. */
    Plugin* insertPlugin (const Plugin::Ptr&, int index, SelectionManager*);
    Plugin::Ptr insertPlugin (const juce::ValueTree& pluginState, int index);
    void removePlugin (Plugin*);

    int size() const                        { return plugins.size(); }
    Plugin* operator[] (int index) const    { return plugins[index].get(); }
    Plugin* const* begin() const            { return plugins.begin(); }
    Plugin* const* end() const              { return plugins.end(); }
    const juce::ReferenceCountedArray<Plugin>& getPlugins() const  { return plugins; }
    bool contains (const Plugin* p) const   { return plugins.contains (const_cast<Plugin*> (p)); }

    template <class T>
    T* findLastOfType() const
    {
        for (int i = plugins.size(); --i >= 0;)
            if (auto* p = dynamic_cast<T*> (plugins.getUnchecked (i).get()))
                return p;

        return nullptr;
    }

    Edit& edit;
    juce::ValueTree state;

private:
    juce::ReferenceCountedArray<Plugin> plugins;

    int getTreeIndexForInsertion (int pluginIndex) const;
};

} // namespace daw
