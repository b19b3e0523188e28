#include "daw/Plugin.h"

namespace daw
{

Plugin::Plugin (const PluginCreationInfo& info)
    : edit (info.edit), host (info.host), state (info.state)
{
    enabledForAudio = isEnabled();
    state.addListener (&enabledWatcher);
}

Plugin::~Plugin()
{
    state.removeListener (&enabledWatcher);
    notifyListenersOfDeletion();
}

bool Plugin::isEnabled() const
{
    return state.getProperty ("enabled", true);
}

void Plugin::setEnabled (bool shouldBeEnabled)
{
    state.setProperty ("enabled", shouldBeEnabled, nullptr);
    enabledForAudio = shouldBeEnabled;
}

void Plugin::EnabledWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree == owner.state && id == juce::Identifier ("enabled"))
        owner.enabledForAudio = owner.isEnabled();
}

void Plugin::acquireForRendering (const PluginInitialisationInfo& info)
{
    const juce::ScopedLock sl (renderUsersLock);

    const bool sameSettings = numRenderUsers > 0
                               && currentInitialisation.sampleRate == info.sampleRate
                               && currentInitialisation.blockSizeSamples >= info.blockSizeSamples;

    if (! sameSettings)
    {
        if (numRenderUsers > 0)
            deinitialise();

        currentInitialisation = info;
        initialise (info);
        ++numInitialisations;
    }

    ++numRenderUsers;
}

void Plugin::releaseFromRendering()
{
    const juce::ScopedLock sl (renderUsersLock);

    if (numRenderUsers <= 0)
        return;

    if (--numRenderUsers == 0)
        deinitialise();
}

int Plugin::getNumRenderUsers() const
{
    const juce::ScopedLock sl (renderUsersLock);
    return numRenderUsers;
}

} // namespace daw
