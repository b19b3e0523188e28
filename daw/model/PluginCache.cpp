#include "daw/model/PluginCache.h"
#include "daw/model/Edit.h"
#include "daw/engine/Engine.h"
#include "daw/plugins/ExternalPlugin.h"
#include "daw/plugins/RackInstance.h"

namespace daw
{

PluginCache::~PluginCache()
{
    // A plugin's window shows an editor of the plugin's own, which must go while the plugin lives.
    for (auto* p : plugins)
        p->windowState->closeWindowExplicitly();
}

Plugin::Ptr PluginCache::createNewPlugin (const juce::String& type, const juce::PluginDescription& description)
{
    if (! edit.engine.getPluginManager().isTypeRegistered (type))
        return {};

    auto v = createNewPluginState (type);

    // An external plugin is found again through its description.
    if (type == ExternalPlugin::xmlTypeName)
        ExternalPlugin::writeDescription (v, description);
    // A rack instance needs its rack type: a new empty one, or one of the edit's by index.
    if (type == RackInstance::xmlTypeName)
    {
        auto rackType = edit.getRackList().findOrCreateRackTypeFor (description.fileOrIdentifier);

        if (rackType == nullptr)
            return {};

        v.setProperty (RackInstance::rackTypeProperty, rackType->rackID.toString(), nullptr);
    }

    if (auto p = edit.engine.getPluginManager().createPlugin ({ &edit, v, true, &edit }))
    {
        plugins.add (p);
        return p;
    }

    return {};
}

juce::ValueTree PluginCache::createNewPluginState (const juce::String& type)
{
    juce::ValueTree v ("PLUGIN");
    v.setProperty ("type", type, nullptr);
    edit.createNewItemID().writeID (v, nullptr);
    v.setProperty ("enabled", true, nullptr);
    return v;
}

Plugin::Ptr PluginCache::getOrCreatePluginFor (const juce::ValueTree& v)
{
    for (auto* p : plugins)
        if (p->state == v)
            return p;

    if (auto p = edit.engine.getPluginManager().createPlugin ({ &edit, v, false, &edit }))
    {
        plugins.add (p);
        return p;
    }

    return {};
}

Plugin::Ptr PluginCache::getPluginFor (EditItemID id) const
{
    for (auto* p : plugins)
        if (p->itemID() == id)
            return p;

    return {};
}

} // namespace daw
