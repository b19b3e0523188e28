#include "daw/engine/PluginManager.h"
#include "daw/plugins/BuiltInPlugins.h"
#include "daw/plugins/ExternalPlugin.h"
#include "daw/engine/Engine.h"
#include "daw/engine/OutOfProcessPluginScanner.h"

namespace daw
{

PluginManager::PluginManager (Engine& e) : engine (e)
{
    for (auto& type : getBuiltInPluginTypes())
        registerType (type.typeName, type.create);

    createBuiltInType<ExternalPlugin>();

    // VST3 and LV2, as the build enables them.
    pluginFormatManager.addDefaultFormats();

    // A plugin that crashes or hangs while it is looked at takes only the scanner's process down.
    knownPluginList.setCustomScanner (std::make_unique<OutOfProcessPluginScanner>());
    knownPluginList.addChangeListener (this);
}

PluginManager::~PluginManager()
{
    knownPluginList.removeChangeListener (this);
}

void PluginManager::restoreKnownPluginList()
{
    knownPluginList.removeChangeListener (this);

    if (auto xml = engine.getPropertyStorage().getXmlPropertyItem (knownPluginListKey))
        knownPluginList.recreateFromXml (*xml);

    knownPluginList.addChangeListener (this);
}

void PluginManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto xml = knownPluginList.createXml())
        if (! engine.getPropertyStorage().setXmlPropertyItem (knownPluginListKey, *xml))
            juce::Logger::writeToLog ("The list of known plugins could not be saved");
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
