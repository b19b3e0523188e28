/*
 * Shows a plugin's window, first making it through the engine's UI behaviour when an edit is
 * attached. The window is then brought to the front without taking keyboard focus.
 */
#include "daw/PluginWindowState.h"
#include "daw/model/Edit.h"
#include "daw/engine/Engine.h"

namespace daw
{

void PluginWindowState::showWindowExplicitly()
{
    if (pluginWindow == nullptr && edit != nullptr)
        pluginWindow = edit->engine.getUIBehaviour().createPluginWindow (*this);

    if (pluginWindow != nullptr)
    {
        pluginWindow->setVisible (true);
        pluginWindow->toFront (false);
    }
}

} // namespace daw
