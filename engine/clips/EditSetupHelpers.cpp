/*
 * Helpers for tools: growing an edit's audio track list to reach an index, writing an empty
 * project file to the temporary folder, and an asynchronous audio file chooser that remembers its
 * last folder in the engine's property storage under one key.
 */
#include "engine/clips/EditSetupHelpers.h"

#include "daw/daw.h"

namespace
{
    const char* const lastFolderKey = "pitchAndTimeExample";
}

daw::AudioTrack* ensureAudioTrack (daw::Edit& edit, int index)
{
    if (index < 0)
        return nullptr;

    // Index 2 asks for 3 tracks, so the list has an entry at 2 for the lookup below.
    edit.ensureNumberOfAudioTracks (index + 1);
    return daw::getAudioTracks (edit)[index];
}

juce::File openTemporaryProject (daw::Engine& engine)
{
    auto file = engine.getTemporaryFileManager().getTempDirectory()
                      .getChildFile ("temp_project").withFileExtension (".tracktion");

    const auto text = juce::ValueTree ("PROJECT").toXmlString();

    if (! file.replaceWithText (text))
        return {};

    return file;
}

void chooseAudioFileAsync (daw::Engine& engine, std::function<void (const juce::FileChooser&)> callback)
{
    auto& storage = engine.getPropertyStorage();
    const juce::File startFolder (storage.getCustomProperty (lastFolderKey).toString());

    // The chooser must outlive this call: its own callback holds it, and hands it to a later
    // message to be released, since it cannot be deleted from inside its callback.
    auto chooser = std::make_shared<juce::FileChooser> ("Please select an audio file to load...",
                                                        startFolder,
                                                        engine.getAudioFormatManager().getWildcardForAllFormats());

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [&storage, chooser, callback = std::move (callback)] (const juce::FileChooser& fc) mutable
                          {
                              const auto chosen = fc.getResult();

                              // A cancelled chooser yields no existing file, so the remembered
                              // folder is kept; the callback still runs.
                              if (chosen.existsAsFile())
                                  storage.setCustomProperty (lastFolderKey, chosen.getParentDirectory().getFullPathName());

                              if (callback)
                                  callback (fc);

                              juce::MessageManager::callAsync ([keep = std::move (chooser)] {});
                          });
}
