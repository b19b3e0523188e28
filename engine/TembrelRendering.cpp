#include "engine/Tembrel.h"
#include "engine/MessageThreadCall.h"
#include "protocol/ErrorCodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "daw/model/EditUtilities.h"
#include "daw/render/Renderer.h"

namespace
{
    /** The last chooser of the Render button; replaced by the next one, deleted at exit. */
    std::unique_ptr<juce::FileChooser> bounceChooser;
}

bool Tembrel::isSongBeingBounced() const
{
    return songEdit != nullptr && songEdit->getTransport().isHeldForRender();
}

bool Tembrel::renderSong (const juce::File& file)
{
    // The message loop keeps running during a render, so a second one (the Render button,
    // another client's bounce) could start inside it and play the same plugins from two threads
    // at once; it is refused instead.
    if (isSongBeingBounced())
    {
        juce::Logger::writeToLog ("renderSong: a render is already running, " + file.getFullPathName() + " not rendered");
        return false;
    }

    const juce::ScopedLock sl (songLock);
    auto& edit = *songEdit;
    const auto end = edit.getLength().inSeconds() + leadInSeconds;

    for (auto* plugin : edit.getMasterPluginList())
        juce::Logger::writeToLog ("Master plugin: " + plugin->getName() + " " + plugin->getPluginType());

    juce::BigInteger tracksToRender;
    const auto allTracks = daw::getAllTracks (edit);

    for (int i = 0; i < allTracks.size(); ++i)
    {
        auto* track = allTracks[i];
        juce::Logger::writeToLog (track->getName());

        if (! track->isAudioTrack())
            juce::Logger::writeToLog ("  not an audio track");
        else if (! track->isMuted (true))
            tracksToRender.setBit (i);
    }

    const auto rendered = daw::Renderer::renderToFile ("Bounce", file, edit, daw::TimeRange::between (leadInSeconds, end),
                                                       tracksToRender, true, {}, true);

    // The renderer hands the song a playback context again; whether it keeps one is the
    // context's own choice.
    songEdit->reapplyWantedState();
    return rendered;
}

juce::Result Tembrel::bounce (const juce::File& file)
{
    return callOnMessageThread ([this, &file]
    {
        if (isSongBeingBounced())
            return errorResult (ErrorCode::bounceRunning);

        return renderSong (file) ? juce::Result::ok() : errorResult (ErrorCode::bounceFailed);
    });
}

void Tembrel::bounceToDisk()
{
    bounceChooser = std::make_unique<juce::FileChooser> ("Bounce to disk",
                                                         juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                         "*.wav", true, false, nullptr);

    bounceChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                                [this] (const juce::FileChooser& chooser) { renderSong (chooser.getResult()); });
}
