#include "app/views/PluginListDialog.h"

juce::File getPluginListSettingsFile (daw::Engine& engine)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
              .getChildFile (juce::File::createLegalFileName (engine.getApplicationName()))
              .getChildFile ("Settings.xml");
}

juce::File getPluginScanDeadMansPedalFile (daw::Engine& engine)
{
    return engine.getTemporaryFileManager().getTempFile ("PluginScanDeadMansPedal");
}

PluginListSettingsHolder::PluginListSettingsHolder (daw::Engine& engine)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    const auto file = getPluginListSettingsFile (engine);
    file.getParentDirectory().createDirectory();
    settings = std::make_unique<juce::PropertiesFile> (file, options);
}

PluginListDialogContent::PluginListDialogContent (daw::Engine& engine)
    : PluginListSettingsHolder (engine),
      PluginListComponent (engine.getPluginManager().pluginFormatManager,
                           engine.getPluginManager().knownPluginList,
                           getPluginScanDeadMansPedalFile (engine),
                           settings.get(),
                           false)
{
    setSize (800, 600);
}
