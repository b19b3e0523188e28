#include "daw/Plugin.h"
#include "daw/model/Track.h"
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
        // A track's plugins sit in its own tree; the master plugins in the edit's "MASTERPLUGINS".
        auto* track = edit->findTrackForState (parent);
        auto* list = track != nullptr ? track->getPluginList() : &edit->getMasterPluginList();

        if (list != nullptr && list->contains (this))
            return list->removePlugin (this);
    }

    parent.removeChild (state, nullptr);
}

} // namespace daw
