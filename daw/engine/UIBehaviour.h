#pragma once

#include "daw/engine/ThreadPoolJobWithProgress.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace daw
{

class PluginWindowState;

/** Hooks through which the engine reaches the user: messages, progress of long jobs, plugin
    windows. The defaults log messages and never run a job. */
class UIBehaviour
{
public:
    virtual ~UIBehaviour() = default;

    virtual void showInfoMessage (const juce::String& message);
    virtual void showWarningMessage (const juce::String& message)   { showInfoMessage (message); }

    /** Runs the job to its end (or until the application quits) and returns then. The default does
        nothing: an application that renders must provide a runner. */
    virtual void runTaskWithProgressBar (ThreadPoolJobWithProgress&) {}

    /** A window for the plugin (or rack) whose window state asks; the state owns what is returned.
        The default makes none. */
    virtual std::unique_ptr<juce::Component> createPluginWindow (PluginWindowState&)  { return {}; }
    virtual void recreatePluginWindowContentAsync (class Plugin&) {}
};

} // namespace daw
