#include "daw/Plugin.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/Edit.h"

namespace daw
{

void Plugin::deleteFromParent()
{
    const Ptr keepAlive (this);
    windowState->closeWindowExplicitly();

    auto parent = state.getParent();

    if (! parent.isValid())
        return;

    if (edit != nullptr)
    {
        if (auto* audioTrack = dynamic_cast<AudioTrack*> (edit->findTrackForState (parent)))
        {
            if (audioTrack->pluginList.contains (this))
                return audioTrack->pluginList.removePlugin (this);
        }
        else if (edit->getMasterPluginList().contains (this))
        {
            return edit->getMasterPluginList().removePlugin (this);
        }
    }

    parent.removeChild (state, nullptr);
}

} // namespace daw
