/*
 * Connects the DAW library's UI callbacks to this program. Info and warning messages and render
 * progress become published notifications, and plugin windows are built as PluginWindow. Whatever
 * publishes first finds the MainComponent as the content of the first top-level window, and does
 * nothing when there is none.
 */
#include "app/TembrelUIBehaviour.h"
#include "app/MainComponent.h"
#include "protocol/Notifications.h"
#include "engine/render/TaskRunner.h"
#include "app/views/PluginWindow.h"

MainComponent* TembrelUIBehaviour::findMainComponent (bool logWhy)
{
    // Only top-level window 0 is checked; it has to be a ResizableWindow whose content is the
    // MainComponent.
    auto* window = dynamic_cast<juce::ResizableWindow*> (juce::TopLevelWindow::getTopLevelWindow (0));

    if (window == nullptr)
    {
        if (logWhy)
            juce::Logger::writeToLog ("No top window");

        return nullptr;
    }

    auto* main = dynamic_cast<MainComponent*> (window->getContentComponent());

    if (main == nullptr && logWhy)
        juce::Logger::writeToLog ("No main component");

    return main;
}

void TembrelUIBehaviour::showInfoMessage (const juce::String& message)
{
    daw::UIBehaviour::showInfoMessage (message);
    sendMessageNotification (message, "info");
}

void TembrelUIBehaviour::showWarningMessage (const juce::String& message)
{
    // The base's warning would call showInfoMessage above and publish a second, "info", message.
    daw::UIBehaviour::showInfoMessage (message);
    sendMessageNotification (message, "warning");
}

void TembrelUIBehaviour::sendMessageNotification (const juce::String& text, const juce::String& level)
{
    // Messages that arrive before the window exists are dropped without logging, unlike render
    // jobs, which log why.
    if (auto* main = findMainComponent (false))
        main->publishText (messageNotification (level, text));
}

void TembrelUIBehaviour::runTaskWithProgressBar (daw::ThreadPoolJobWithProgress& job)
{
    auto* main = findMainComponent (true);

    // With no main component the job is never run.
    if (main == nullptr)
        return;

    // Progress is both published and logged. When the job finishes, 1.0 is sent and then
    // finishedRendering.
    runJobWhileDispatching (job,
                            [main] (float progress)
                            {
                                const auto text = renderingProgressNotification ((double) progress);
                                main->publishText (text);
                                juce::Logger::writeToLog (text);
                            },
                            [main]
                            {
                                main->publishText (renderingProgressNotification (1.0));
                                main->publishText (finishedRenderingNotification());
                            });
}

std::unique_ptr<juce::Component> TembrelUIBehaviour::createPluginWindow (daw::PluginWindowState& state)
{
    auto* pluginState = dynamic_cast<daw::Plugin::WindowState*> (&state);

    // Window states of any other kind get no window.
    if (pluginState == nullptr)
        return {};

    juce::Logger::writeToLog (pluginState->plugin.getName());
    return PluginWindow::create (pluginState->plugin);
}

void TembrelUIBehaviour::recreatePluginWindowContentAsync (daw::Plugin& plugin)
{
    // Only a PluginWindow can rebuild its editor later; any other window falls back to the base.
    if (auto* window = dynamic_cast<PluginWindow*> (plugin.windowState->pluginWindow.get()))
        window->rebuildEditorLater();
    else
        daw::UIBehaviour::recreatePluginWindowContentAsync (plugin);
}
