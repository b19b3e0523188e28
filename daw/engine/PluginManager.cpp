#include "daw/engine/PluginManager.h"
#include "daw/plugins/BuiltInPlugins.h"
#include "daw/plugins/ExternalPlugin.h"

namespace daw
{

PluginManager::PluginManager (Engine& e) : engine (e)
{
    for (auto& type : getBuiltInPluginTypes())
        registerType (type.typeName, type.create);

    createBuiltInType<ExternalPlugin>();

    // VST3 and LV2, as the build enables them.
    pluginFormatManager.addDefaultFormats();
}

void PluginManager::registerType (const juce::String& typeName, Factory factory)
{
    factories[typeName] = std::move (factory);
}

bool PluginManager::isTypeRegistered (const juce::String& typeName) const
{
    return factories.find (typeName) != factories.end();
}

Plugin::Ptr PluginManager::createPlugin (const PluginCreationInfo& info) const
{
    auto found = factories.find (info.state.getProperty ("type").toString());

    if (found == factories.end())
        return {};

    return found->second (info);
}

} // namespace daw
