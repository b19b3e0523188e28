#include "app/views/PluginListDialog.h"
#include "app/views/PluginFolderChooser.h"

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
                           false),
      formats (engine.getPluginManager().pluginFormatManager)
{
    // Scans run on a thread of their own: each file is looked at in a child process, which can
    // take up to the scanner's time limit when a plugin hangs, and the message thread must keep
    // answering the requests marshalled to it meanwhile. One thread, because the dead man's pedal
    // file is rewritten by each scanning thread without a lock.
    setNumberOfThreadsForScanning (1);
    setSize (800, 600);

    getOptionsButton().onClick = [this]
    {
        createOptionsMenuScanningFolders().showMenuAsync (juce::PopupMenu::Options()
                                                              .withDeletionCheck (*this)
                                                              .withTargetComponent (getOptionsButton()));
    };
}

juce::PopupMenu PluginListDialogContent::createOptionsMenuScanningFolders()
{
    auto menu = createOptionsMenu();

    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        for (auto* format : formats.getFormats())
            if (item.getItem().text == "Scan for new or updated " + format->getName() + " plug-ins")
                item.getItem().action = [this, format] { scanFolders (*format); };

    return menu;
}

void PluginListDialogContent::scanFolders (juce::AudioPluginFormat& format)
{
    // A format that finds its plugins without folders asks the system, as JUCE's scan does.
    if (format.getDefaultLocationsToSearch().getNumPaths() == 0)
    {
        scanFor (format);
        return;
    }

    choosePluginFolders (format, *settings, [safeThis = SafePointer (this), &format] (const juce::FileSearchPath& folders)
    {
        if (safeThis != nullptr)
            safeThis->searchFolders (format, folders);
    });
}

void PluginListDialogContent::searchFolders (juce::AudioPluginFormat& format, juce::FileSearchPath folders)
{
    setLastSearchPath (*settings, format, folders);
    settings->saveIfNeeded();

    folders.removeRedundantPaths();
    search = std::make_unique<PluginFolderSearch> (format, folders, [this, &format] (const juce::StringArray& found)
    {
        // JUCE's scanner, given what to look at, searches no folder itself.
        if (! found.isEmpty())
            scanFor (format, found);
    });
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
