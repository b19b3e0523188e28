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
    // Scans run on a thread of their own: each file is looked at in a child process, which can
    // take up to the scanner's time limit when a plugin hangs, and the message thread must keep
    // answering the requests marshalled to it meanwhile. One thread, because the dead man's pedal
    // file is rewritten by each scanning thread without a lock.
    setNumberOfThreadsForScanning (1);
    setSize (800, 600);
}

void PluginListDialogContent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! isScanning())
        showTheListAsItIs();
    else if (! isTimerRunning())
        startTimer (500);
}

void PluginListDialogContent::timerCallback()
{
    showTheListAsItIs();
}

void PluginListDialogContent::showTheListAsItIs()
{
    stopTimer();
    auto& table = getTableListBox();
    table.getHeader().reSortTable();
    table.updateContent();
    table.repaint();
}
