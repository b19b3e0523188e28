/*
 * Keeps a parent tree's "PLUGIN" children and an array of plugin objects in step. The constructor
 * gets the objects from the edit's plugin cache, insertion places both the state and the object,
 * and removal takes both out.
 */
#include "daw/model/PluginList.h"
#include "daw/model/Edit.h"
#include "daw/SelectionManager.h"

namespace daw
{

PluginList::PluginList (Edit& e, const juce::ValueTree& parent)
    : edit (e), state (parent)
{
    for (auto child : state)
        if (child.hasType ("PLUGIN"))
            if (auto p = edit.getPluginCache().getOrCreatePluginFor (child))
                plugins.add (p);
}

int PluginList::getTreeIndexForInsertion (int pluginIndex) const
{
    // Inserting before an existing plugin uses that plugin's position in the tree.
    if (juce::isPositiveAndBelow (pluginIndex, plugins.size()))
        return state.indexOf (plugins.getUnchecked (pluginIndex)->state);

    // After the last plugin, before anything that follows plugins (the output devices).
    int index = -1;

    // Otherwise the index is just after the last PLUGIN child. With none it is before
    // "OUTPUTDEVICES", and with neither it is -1, which appends.
    for (int i = 0; i < state.getNumChildren(); ++i)
        if (state.getChild (i).hasType ("PLUGIN"))
            index = i + 1;

    if (index < 0)
    {
        const auto outputs = state.getChildWithName ("OUTPUTDEVICES");
        return outputs.isValid() ? state.indexOf (outputs) : -1;
    }

    return index;
}

Plugin* PluginList::insertPlugin (const Plugin::Ptr& plugin, int index, SelectionManager* sm)
{
    if (plugin == nullptr)
        return nullptr;

    // A plugin already in the list is removed first, so a move does not duplicate it and the index
    // refers to the list without it.
    if (plugins.contains (plugin.get()))
        removePlugin (plugin.get());

    // The state is detached from any previous parent, since a value tree can have only one parent.
    if (auto parent = plugin->state.getParent(); parent.isValid())
        parent.removeChild (plugin->state, nullptr);

    const auto treeIndex = getTreeIndexForInsertion (index);
    state.addChild (plugin->state, treeIndex, nullptr);
    // An index out of range appends, matching the tree position chosen above.
    plugins.insert (juce::isPositiveAndBelow (index, plugins.size()) ? index : -1, plugin.get());

    if (sm != nullptr)
        sm->selectOnly (plugin.get());

    return plugin.get();
}

Plugin::Ptr PluginList::insertPlugin (const juce::ValueTree& pluginState, int index)
{
    if (auto p = edit.getPluginCache().getOrCreatePluginFor (pluginState))
    {
        insertPlugin (p, index, nullptr);
        return p;
    }

    // An unknown type still belongs in the tree, so that nothing is lost.
    state.addChild (pluginState, getTreeIndexForInsertion (index), nullptr);
    return {};
}

void PluginList::removePlugin (Plugin* plugin)
{
    if (plugin == nullptr || ! plugins.contains (plugin))
        return;

    // Holding a reference keeps the plugin alive until its state is taken out of the tree.
    Plugin::Ptr keepAlive (plugin);
    plugins.removeObject (plugin);
    state.removeChild (plugin->state, nullptr);
}

} // namespace daw
