/*
 * Builds an audio track over its state tree. It works out mute through the track's output routing,
 * passes live MIDI to its fifo, and gives a new track its "volume" and "level" plugins.
 */
#include "daw/model/AudioTrack.h"
#include "daw/model/Edit.h"
#include "daw/plugins/VolumeAndPanPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"

namespace daw
{

AudioTrack::AudioTrack (Edit& e, const juce::ValueTree& v)
    : ClipTrack (e, v), pluginList (e, v), output (*this)
{
}

AudioTrack::~AudioTrack() = default;

VolumeAndPanPlugin* AudioTrack::getVolumePlugin() const
{
    return pluginList.findLastOfType<VolumeAndPanPlugin>();
}

bool AudioTrack::isMuted (bool includeParents) const
{
    if (Track::isMuted (false))
        return true;

    if (! includeParents)
        return false;

    const AudioTrack* current = this;

    // Walks the destination chain for at most maxRoutingDepth steps, so a routing loop cannot spin
    // forever. Reaching no destination, or coming back to this track, ends the walk unmuted.
    for (int depth = 0; depth < TrackOutput::maxRoutingDepth; ++depth)
    {
        current = current->output.getDestinationTrack();

        if (current == nullptr || current == this)
            return false;

        // Each parent is asked only for its own mute, because this loop already follows the rest
        // of the chain.
        if (current->Track::isMuted (false))
            return true;
    }

    return false;
}

void AudioTrack::injectLiveMidiMessage (const juce::MidiMessage& message, int sourceId)
{
    liveMidi->push (message, sourceId);
}

void AudioTrack::addDefaultTrackPlugins()
{
    for (auto type : { "volume", "level" })
    {
        if (auto p = edit.getPluginCache().createNewPlugin (type, {}))
        {
            pluginList.insertPlugin (p, -1, nullptr);
        }
        else
        {
            // Keep the plugin in the tree even before its type is known, so the track's state is
            // the one a new track has.
            pluginList.insertPlugin (edit.getPluginCache().createNewPluginState (type), -1);
        }
    }
}

} // namespace daw
