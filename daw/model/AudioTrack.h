#pragma once

#include "daw/model/ClipTrack.h"
#include "daw/model/PluginList.h"
#include "daw/model/TrackOutput.h"
#include "daw/model/LiveMidiFifo.h"

namespace daw
{

class VolumeAndPanPlugin;
class LevelMeterPlugin;

/** An audio track ("TRACK"): clips, a plugin list and an output. */
class AudioTrack : public ClipTrack
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioTrack>;

    AudioTrack (Edit&, const juce::ValueTree&);
    ~AudioTrack() override;

    PluginList pluginList;
    PluginList* getPluginList() override        { return &pluginList; }

    TrackOutput& getOutput()                    { return output; }
    const TrackOutput& getOutput() const        { return output; }

    /** The last volume-and-pan plugin of the list, or null. */
    VolumeAndPanPlugin* getVolumePlugin() const;
    LevelMeterPlugin* getLevelMeterPlugin() const;

    bool isMuted (bool includeParents) const override;

    /** Plays a message through the track (its plugins and routing) at the start of the next block
        the graph renders. Message thread and MIDI input threads. */
    void injectLiveMidiMessage (const juce::MidiMessage&, int sourceId);
    const LiveMidiFifo::Ptr& getLiveMidiFifo() const   { return liveMidi; }

    /** The track's "volume" then "level" plugins, as a new track gets them. */
    void addDefaultTrackPlugins();

private:
    TrackOutput output;
    LiveMidiFifo::Ptr liveMidi { new LiveMidiFifo() };
};

} // namespace daw
