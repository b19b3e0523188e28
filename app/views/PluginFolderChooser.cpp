/*
 * Lets the user edit, in a modal window, the list of folders to scan for a format's plugins,
 * starting from the search path last stored in the settings. After Scan, each folder is checked,
 * and when one is a disk root or holds a standard user or system location, a warning asks for
 * confirmation before the folders go to the scan callback. The window deletes itself when
 * dismissed. The callback runs only after Scan and, where a warning was shown, after its Scan too.
 */
#include "app/views/PluginFolderChooser.h"

namespace
{
    /** A disk, or a folder holding (or inside) the user's documents, programs or temporary files:
        scanning it reads far more than plugins, and may load files that are no plugins at all. */
    bool holdsMoreThanPlugins (const juce::File& folder)
    {
        juce::Array<juce::File> roots;
        juce::File::findFileSystemRoots (roots);

        // A whole disk counts only when the chosen folder is the root itself.
        if (roots.contains (folder))
            return true;

        for (auto location : { juce::File::globalApplicationsDirectory, juce::File::userHomeDirectory,
                               juce::File::userDocumentsDirectory, juce::File::userDesktopDirectory,
                               juce::File::tempDirectory, juce::File::userMusicDirectory,
                               juce::File::userMoviesDirectory, juce::File::userPicturesDirectory })
        {
            const auto usersFolder = juce::File::getSpecialLocation (location);

            // True when the chosen folder is the location or one of its ancestors: choosing the
            // folder above the home folder, for instance, holds it.
            if (folder == usersFolder || usersFolder.isAChildOf (folder))
                return true;
        }

        return false;
    }

    void confirmFoldersThenScan (const juce::FileSearchPath& folders, std::function<void (const juce::FileSearchPath&)> scan)
    {
        for (int i = 0; i < folders.getNumPaths(); ++i)
        {
            // Only the first such folder is named in a warning, and one confirmation covers the
            // whole list.
            if (holdsMoreThanPlugins (folders[i]))
            {
                juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon,
                                                    TRANS ("Plugin Scanning"),
                                                    TRANS ("If you choose to scan folders that contain non-plugin files, "
                                                           "then scanning may take a long time, and can cause crashes when "
                                                           "attempting to load unsuitable files.")
                                                      + juce::newLine
                                                      + TRANS ("Are you sure you want to scan the folder \"XYZ\"?")
                                                          .replace ("XYZ", folders[i].getFullPathName()),
                                                    TRANS ("Scan"),
                                                    {},
                                                    nullptr,
                                                    juce::ModalCallbackFunction::create ([folders, scan] (int result)
                                                    {
                                                        // Cancel gives 0, Scan gives nonzero; on Scan the
                                                        // full list is scanned, not just the folder that was
                                                        // named.
                                                        if (result != 0)
                                                            scan (folders);
                                                    }));
                // The box answers through its callback, so scanning waits for it rather than
                // falling through to the scan below.
                return;
            }
        }

        // No folder needed a warning, so the scan starts at once.
        scan (folders);
    }

    /** The chooser's window, which deletes itself when dismissed. */
    class FolderChooserWindow : public juce::AlertWindow
    {
    public:
        explicit FolderChooserWindow (const juce::FileSearchPath& folders)
            : juce::AlertWindow (TRANS ("Select folders to scan..."), {}, juce::MessageBoxIconType::NoIcon)
        {
            folderList.setSize (500, 300);
            folderList.setPath (folders);
            // The list is a member added by pointer, so it lives as long as the window.
            addCustomComponent (&folderList);
            // Results 1 and 0 are what the modal callback tests.
            addButton (TRANS ("Scan"), 1, juce::KeyPress (juce::KeyPress::returnKey));
            addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        }

        juce::FileSearchPath getFolders() const   { return folderList.getPath(); }

    private:
        juce::FileSearchPathListComponent folderList;
    };
}

void choosePluginFolders (juce::AudioPluginFormat& format, juce::PropertiesFile& settings,
                          std::function<void (const juce::FileSearchPath&)> scan)
{
    auto folders = juce::PluginListComponent::getLastSearchPath (settings, format);

    auto* window = new FolderChooserWindow (folders);
    // The final true makes the modal manager delete the window once this callback has run, so the
    // callback may still read it; nothing else owns the window.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, scan] (int result)
    {
        // Hidden before it goes: each child removed from a window on show asks the X server
        // whether the window is minimised.
        window->setVisible (false);

        // The folders are copied out here, before the window is deleted.
        if (result != 0)
            confirmFoldersThenScan (window->getFolders(), scan);
    }), true);
}
