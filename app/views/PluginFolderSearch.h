#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Searches folders for a format's plugins on a thread of its own, while a window says so in the
    words of JUCE's scan ("Scanning for plug-ins...", "Searching for all possible plug-in files..."),
    then hands the plugins found on, on the message thread. A search reads every plugin bundle of
    the folders, which with many of them takes seconds: the message thread keeps serving
    meanwhile. The format's search must be safe off the message thread (the engine's formats only
    read files there). Deleting the search waits for it to end, and hands nothing on. */
class PluginFolderSearch : private juce::Thread,
                           private juce::AsyncUpdater
{
public:
    using Found = std::function<void (const juce::StringArray& filesOrIdentifiers)>;

    PluginFolderSearch (juce::AudioPluginFormat&, const juce::FileSearchPath& folders, Found);
    ~PluginFolderSearch() override;

private:
    juce::AudioPluginFormat& format;
    const juce::FileSearchPath folders;
    const Found found;
    juce::StringArray result;

    double progress = -1.0;   // JUCE's progress bar for "under way, no end known"
    juce::AlertWindow window;

    void run() override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE (PluginFolderSearch)
};
