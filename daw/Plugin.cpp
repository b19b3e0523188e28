/*
 * Mirrors a plugin's enabled flag from its state tree into an atomic for the audio thread, and
 * tracks the graphs that render the plugin so that it is initialised for one set of settings at a
 * time. acquireForRendering joins the active initialisation when its settings serve the graph, or
 * initialises at once when nothing renders. Otherwise it queues the graph in arrival order,
 * grouping graphs that one queued setting serves. On the last release of the active group,
 * releaseFromRendering deinitialises the plugin and initialises the oldest waiting group.
 * activeUse publishes which group may render, for isReadyFor to read without a lock.
 */
#include "daw/Plugin.h"

namespace daw
{

Plugin::Plugin (const PluginCreationInfo& info)
    : edit (info.edit), host (info.host), state (info.state)
{
    // The tree is read before the watcher is attached, so the atomic starts with the stored value.
    enabledForAudio = isEnabled();
    state.addListener (&enabledWatcher);
}

Plugin::~Plugin()
{
    state.removeListener (&enabledWatcher);
    // Listeners are told while the Plugin part still exists; the Selectable destructor's later
    // call then does nothing.
    notifyListenersOfDeletion();
}

bool Plugin::isEnabled() const
{
    // A missing property counts as enabled.
    return state.getProperty ("enabled", true);
}

void Plugin::setEnabled (bool shouldBeEnabled)
{
    state.setProperty ("enabled", shouldBeEnabled, nullptr);
    enabledForAudio = shouldBeEnabled;
}

void Plugin::EnabledWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A ValueTree listener also hears property changes of the tree's children, so only the
    // plugin's own tree may change the flag.
    if (tree == owner.state && id == juce::Identifier ("enabled"))
        owner.enabledForAudio = owner.isEnabled();
}

namespace
{
    bool serves (const PluginInitialisationInfo& current, const PluginInitialisationInfo& wanted)
    {
        // A plugin initialised at 48000 Hz with 1024 samples serves a graph at 48000 Hz with 512,
        // but not one at 44100 Hz or with 2048.
        return current.sampleRate == wanted.sampleRate && current.blockSizeSamples >= wanted.blockSizeSamples;
    }
}

Plugin::RenderUse Plugin::acquireForRendering (const PluginInitialisationInfo& info)
{
    const juce::ScopedLock sl (renderUsersLock);

    if (active.count > 0 && serves (active.info, info))
    {
        ++active.count;
        return active.use;
    }

    if (active.count == 0)
    {
        // Nothing renders the plugin: it may be initialised at once.
        active = { ++lastUse, info, 1 };
        initialise (info);
        ++numInitialisations;
        // The release store follows initialise, so isReadyFor becomes true only after the plugin
        // is prepared.
        activeUse.store (active.use, std::memory_order_release);
        return active.use;
    }

    // A queued group whose settings serve this graph takes it in, so graphs with equal settings
    // share one later initialisation.
    for (auto& w : waiting)
    {
        if (serves (w.info, info))
        {
            ++w.count;
            return w.use;
        }
    }

    waiting.push_back ({ ++lastUse, info, 1 });
    return waiting.back().use;
}

void Plugin::releaseFromRendering (RenderUse use)
{
    const juce::ScopedLock sl (renderUsersLock);

    if (use == 0)
        return;

    // Releasing from a waiting group only lowers its count and drops it at zero; the plugin itself
    // is untouched.
    if (use != active.use)
    {
        for (auto w = waiting.begin(); w != waiting.end(); ++w)
        {
            if (w->use == use)
            {
                if (--w->count == 0)
                    waiting.erase (w);

                return;
            }
        }

        return;
    }

    // While other graphs of the active group remain, the initialisation stays as it is.
    if (active.count <= 0 || --active.count > 0)
        return;

    // The last graph of this initialisation is gone; graphs that wait stop passing the plugin by
    // only once it is initialised for them.
    activeUse.store (0, std::memory_order_release);
    deinitialise();
    active = {};

    if (! waiting.empty())
    {
        // Only the oldest waiting group becomes active; later groups stay queued even if its
        // settings would serve them.
        active = waiting.front();
        waiting.erase (waiting.begin());
        initialise (active.info);
        ++numInitialisations;
        activeUse.store (active.use, std::memory_order_release);
    }
}

int Plugin::getNumRenderUsers() const
{
    const juce::ScopedLock sl (renderUsersLock);
    auto total = active.count;

    for (auto& w : waiting)
        total += w.count;

    return total;
}

PluginInitialisationInfo Plugin::getCurrentInitialisation() const
{
    const juce::ScopedLock sl (renderUsersLock);
    return active.info;
}

} // namespace daw
