#include "app/views/PluginFolderSearch.h"

PluginFolderSearch::PluginFolderSearch (juce::AudioPluginFormat& f, const juce::FileSearchPath& searched, Found onFound)
    : juce::Thread ("plugin folder search"),
      format (f),
      folders (searched),
      found (std::move (onFound)),
      window (TRANS ("Scanning for plug-ins..."), TRANS ("Searching for all possible plug-in files..."), juce::MessageBoxIconType::NoIcon)
{
    // The search cannot be broken off: the window stays until it ends, and the scan that follows
    // has a Cancel button of its own.
    window.setEscapeKeyCancels (false);
    window.addProgressBarComponent (progress);
    window.enterModalState();

    startThread();
}

PluginFolderSearch::~PluginFolderSearch()
{
    stopThread (-1);
    cancelPendingUpdate();
}

void PluginFolderSearch::run()
{
    // Recursive, and without plugins that can only be made asynchronously, as JUCE's scan asks.
    result = format.searchPathsForPlugins (folders, true, false);
    triggerAsyncUpdate();
}

void PluginFolderSearch::handleAsyncUpdate()
{
    window.exitModalState (0);
    window.setVisible (false);
    found (result);
}
