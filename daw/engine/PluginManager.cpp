#include "daw/engine/PluginManager.h"
#include "daw/plugins/BuiltInPlugins.h"
#include "daw/plugins/ExternalPlugin.h"
#include "daw/engine/Engine.h"
#include "daw/engine/OutOfProcessPluginScanner.h"
#include "daw/engine/PluginFormats.h"
#include "daw/engine/MisreadUtf8.h"

namespace daw
{

PluginManager::PluginManager (Engine& e) : engine (e)
{
    for (auto& type : getBuiltInPluginTypes())
        registerType (type.typeName, type.create);

    createBuiltInType<ExternalPlugin>();

    // VST3 and LV2, as the build enables them. What the formats write to the temporary folder
    // goes into a scratch folder of this manager's, and what crashed engines left is removed.
    ScratchFolder::removeThoseOfEndedProcesses();
    ScratchFolder::withTemporaryFolder (scratchFolder.getFolder(), [this] { addPluginFormats (pluginFormatManager); });

    // A plugin that crashes or hangs while it is looked at takes only the scanner's process down.
    knownPluginList.setCustomScanner (std::make_unique<OutOfProcessPluginScanner>());
    knownPluginList.addChangeListener (this);

    knownPluginListSaver = std::make_unique<BackgroundXmlSaver> ("known plugin list saver",
        [this] (const juce::XmlElement& xml) { return engine.getPropertyStorage().setXmlPropertyItem (knownPluginListKey, xml); },
        "The list of known plugins could not be saved");
}

PluginManager::~PluginManager()
{
    knownPluginList.removeChangeListener (this);

    if (isTimerRunning())
        saveKnownPluginList();

    knownPluginListSaver.reset();
}

namespace
{
    /** Lists written since LV2 descriptions carry their plugin's class and UTF-8 texts say so on
        their root element. */
    const juce::Identifier lv2DescriptionsAttribute ("lv2Descriptions");
    constexpr int currentLv2Descriptions = 2;

    /** Mends the LV2 entries of a list that older scans wrote: their texts are read as the UTF-8
        they were, and their file time is cleared, so that the next scan describes them again
        (with their category and instrument flag) instead of skipping them as unchanged. */
    void mendOldLv2Entries (juce::XmlElement& list)
    {
        if (list.getIntAttribute (lv2DescriptionsAttribute) >= currentLv2Descriptions)
            return;

        for (auto* e : list.getChildWithTagNameIterator ("PLUGIN"))
        {
            if (e->getStringAttribute ("format") != "LV2")
                continue;

            for (auto* name : { "name", "descriptiveName", "manufacturer", "category", "version" })
                if (e->hasAttribute (name))
                    e->setAttribute (name, readMisreadUtf8 (e->getStringAttribute (name)));

            e->setAttribute ("fileTime", "0");
        }
    }
}

void PluginManager::restoreKnownPluginList()
{
    knownPluginList.removeChangeListener (this);

    if (auto xml = engine.getPropertyStorage().getXmlPropertyItem (knownPluginListKey))
    {
        mendOldLv2Entries (*xml);
        knownPluginList.recreateFromXml (*xml);
    }

    knownPluginList.addChangeListener (this);
}

void PluginManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! isTimerRunning())
        startTimer (500);
}

void PluginManager::timerCallback()
{
    saveKnownPluginList();
}

void PluginManager::saveKnownPluginList()
{
    stopTimer();

    if (auto xml = knownPluginList.createXml())
    {
        xml->setAttribute (lv2DescriptionsAttribute, currentLv2Descriptions);
        knownPluginListSaver->save (std::move (xml));
    }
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
