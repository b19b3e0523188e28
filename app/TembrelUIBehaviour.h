#pragma once

#include "daw/daw.h"

class MainComponent;

/** The engine's way to the user: there are no dialogs or progress bars of its own, so messages
    are logged and published as "message" notifications, and a long job (a render) runs on a
    worker thread while the message loop keeps going and the progress is published as
    "rendering" notifications. Notifications go out through the main component, found as the
    content of the first top-level window, which is the main window. */
class TembrelUIBehaviour : public daw::UIBehaviour
{
public:
    void showInfoMessage (const juce::String& message) override;
    void showWarningMessage (const juce::String& message) override;
    void runTaskWithProgressBar (daw::ThreadPoolJobWithProgress& job) override;

    /** A window with the plugin's editor (logging the plugin's name), or none for a rack or a
        plugin without an editor. */
    std::unique_ptr<juce::Component> createPluginWindow (daw::PluginWindowState&) override;

    /** Rebuilds the editor of the plugin's open window 50 ms from now. */
    void recreatePluginWindowContentAsync (daw::Plugin&) override;

    /** Publishes {"msg":"message","level":level,"text":text}; nothing when there is no main
        component. Any thread. */
    void sendMessageNotification (const juce::String& text, const juce::String& level);

    /** The main window's content, or null. With logWhy, a missing one is logged as "No top
        window" or "No main component". */
    static MainComponent* findMainComponent (bool logWhy);
};
