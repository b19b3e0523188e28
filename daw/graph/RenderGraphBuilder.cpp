#include "daw/graph/RenderGraph.h"
#include "daw/recording/PunchWindow.h"
#include "daw/model/Edit.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/EditUtilities.h"
#include "daw/model/MidiClip.h"
#include "daw/model/WaveAudioClip.h"
#include "daw/model/ClipStretching.h"
#include "daw/engine/Engine.h"
#include "daw/engine/AudioFileCache.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"

#include <map>

namespace daw
{

namespace
{
    /** How many tracks lie between a track and the master; sources always lie deeper than the
        tracks they feed, so processing deepest first puts sources before destinations. */
    int routingDepth (AudioTrack& track)
    {
        int depth = 0;

        for (auto* t = track.getOutput().getDestinationTrack(); t != nullptr && depth < TrackOutput::maxRoutingDepth;
             t = t->getOutput().getDestinationTrack())
            ++depth;

        return depth;
    }

    std::vector<Plugin::Ptr> pluginsToRun (const juce::ReferenceCountedArray<Plugin>& list, EngineBehaviour& behaviour)
    {
        std::vector<Plugin::Ptr> result;
        const bool dropBypassed = behaviour.shouldBypassedPluginsBeRemovedFromPlaybackGraph();

        for (auto* p : list)
            if (! dropBypassed || p->isEnabled())
                result.push_back (p);

        return result;
    }

    RenderGraph::Fade makeFade (double seconds, int type, double sampleRate)
    {
        RenderGraph::Fade fade;
        fade.length = juce::jmax ((juce::int64) 0, toSamples (seconds, sampleRate));
        fade.shape = (type >= 1 && type <= 4) ? (RenderGraph::FadeShape) type : RenderGraph::FadeShape::linear;
        return fade;
    }

    /** The clip's sound from disk (its file, or the time-stretched proxy of it), its loop, gain,
        pan and fades; false when its file cannot be played, or (live playback) has not been
        checked yet, which marks the graph as waiting. */
    bool addWaveClipSource (RenderGraph::ClipSource& source, AudioClipBase& wave, Edit& edit,
                            const RenderGraphOptions& options, RenderGraph& graph)
    {
        const auto sampleRate = options.sampleRate;
        auto& cache = edit.engine.getAudioFileCache();
        std::shared_ptr<const PlayableAudio> playable;

        if (options.waitForAudioFiles)
        {
            playable = cache.getPlayable (wave.getSourceFile());
        }
        else
        {
            bool pending = false;
            playable = cache.getPlayableIfReady (wave.getSourceFile(), pending);
            graph.waitingForAudioFiles = graph.waitingForAudioFiles || pending;
        }

        if (playable == nullptr)
            return false;

        ClipTiming timing;

        if (const auto recipe = makeStretchRecipe (wave, *playable, sampleRate))
        {
            // The proxy holds the clip from its first frame to its last.
            playable = cache.getStretchedProxy (*recipe);
            timing.length = recipe->outputLength;
        }
        else
        {
            timing = makeClipTiming (wave, *playable, sampleRate);
        }

        const auto channels = ! wave.isRightChannelActive() ? ClipAudioStream::Channels::leftOnly
                            : ! wave.isLeftChannelActive()  ? ClipAudioStream::Channels::rightOnly
                                                            : ClipAudioStream::Channels::both;
        source.audio = std::make_unique<ClipAudioStream> (std::move (playable), timing, channels);

        const float gain = juce::Decibels::decibelsToGain (wave.getGainDB(), -100.0f);
        const float pan = wave.getPan();
        source.gainLeft = gain * juce::jmin (1.0f, 1.0f - pan);
        source.gainRight = gain * juce::jmin (1.0f, 1.0f + pan);

        const auto fades = wave.getFadeLengths();
        source.fadeIn = makeFade (fades.first, wave.state.getProperty ("fadeInType", 1), sampleRate);
        source.fadeOut = makeFade (fades.second, wave.state.getProperty ("fadeOutType", 1), sampleRate);
        return true;
    }

    /** The aux buses a track sends to and returns from (enabled plugins only). */
    struct AuxUse
    {
        juce::BigInteger sends, returns;
    };

    AuxUse findAuxUse (AudioTrack& track)
    {
        AuxUse use;

        for (auto* p : track.pluginList)
        {
            if (! p->isEnabled())
                continue;

            if (auto* send = dynamic_cast<AuxSendPlugin*> (p))
                use.sends.setBit (send->getBusNumber());
            else if (auto* ret = dynamic_cast<AuxReturnPlugin*> (p))
                use.returns.setBit (ret->getBusNumber());
        }

        return use;
    }

    /** Puts the tracks (already deepest first) in an order where every track comes before the
        track it feeds and every track sending to an aux bus comes before the tracks returning it,
        keeping the given order wherever these allow. Tracks caught in a loop of sends and returns
        keep their place after the others; their returns then get only the sends run before them. */
    std::vector<AudioTrack*> orderForProcessing (const std::vector<AudioTrack*>& tracks)
    {
        const auto n = tracks.size();
        std::vector<AuxUse> aux;

        for (auto* t : tracks)
            aux.push_back (findAuxUse (*t));

        auto mustPrecede = [&] (size_t a, size_t b)
        {
            if (a == b)
                return false;

            if (tracks[a]->getOutput().getDestinationTrack() == tracks[b])
                return true;

            return (aux[a].sends & aux[b].returns).countNumberOfSetBits() > 0;
        };

        std::vector<int> waitingFor (n, 0);

        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < n; ++b)
                if (mustPrecede (a, b))
                    ++waitingFor[b];

        std::vector<AudioTrack*> ordered;
        std::vector<bool> placed (n, false);

        for (bool progress = true; progress;)
        {
            progress = false;

            for (size_t i = 0; i < n; ++i)
            {
                if (placed[i] || waitingFor[i] > 0)
                    continue;

                placed[i] = true;
                progress = true;
                ordered.push_back (tracks[i]);

                for (size_t b = 0; b < n; ++b)
                    if (mustPrecede (i, b))
                        --waitingFor[b];

                break;
            }
        }

        for (size_t i = 0; i < n; ++i)
            if (! placed[i])
                ordered.push_back (tracks[i]);

        return ordered;
    }

    void addClipSources (RenderGraph::TrackNode& node, AudioTrack& track, Edit& edit,
                         const RenderGraphOptions& options, RenderGraph& graph)
    {
        const auto sampleRate = options.sampleRate;
        const auto& tempoMap = edit.tempoSequence.getInternalSequence();

        for (auto* clip : track.getClips())
        {
            RenderGraph::ClipSource source;
            const auto pos = clip->getPosition();
            source.start = pos.time.start;
            source.end = pos.time.end;
            source.offset = pos.offset;

            if (clip->isMuted() || pos.time.isEmpty())
                continue;

            if (auto* midi = dynamic_cast<MidiClip*> (clip))
            {
                source.midi = MidiEventList::fromClip (*midi, tempoMap);
                source.midi.setSampleRate (sampleRate);
            }
            else if (auto* wave = dynamic_cast<AudioClipBase*> (clip))
            {
                if (! addWaveClipSource (source, *wave, edit, options, graph))
                    continue;
            }
            else
            {
                continue;
            }

            node.clips.push_back (std::move (source));
        }
    }
}

std::unique_ptr<RenderGraph> buildRenderGraph (Edit& edit, const RenderGraphOptions& options)
{
    auto graph = std::make_unique<RenderGraph> (options);
    auto& behaviour = edit.engine.getEngineBehaviour();
    graph->tempoMap = edit.tempoSequence.getInternalSequence();

    const auto allTracks = getAllTracks (edit);
    std::vector<AudioTrack*> marked, included;

    for (int i = 0; i < allTracks.size(); ++i)
        if (auto* at = dynamic_cast<AudioTrack*> (allTracks[i]))
            if (! options.tracksToDo.has_value() || (*options.tracksToDo)[i])
                marked.push_back (at);

    // A marked track needs the tracks it feeds, even unmarked ones, to be heard.
    auto isIncluded = [&] (AudioTrack* t) { return std::find (included.begin(), included.end(), t) != included.end(); };

    for (auto* t : marked)
        for (auto* d = t; d != nullptr && ! isIncluded (d); d = d->getOutput().getDestinationTrack())
            included.push_back (d);

    std::stable_sort (included.begin(), included.end(),
                      [] (AudioTrack* a, AudioTrack* b) { return routingDepth (*a) > routingDepth (*b); });
    included = orderForProcessing (included);

    // Solo: a soloed track, the tracks it feeds and solo-isolated tracks play; renders of chosen
    // tracks ignore solo.
    std::vector<AudioTrack*> soloed;

    if (! options.tracksToDo.has_value())
        for (auto* t : included)
            if (t->isSolo (false))
                soloed.push_back (t);

    // Aux returns fed by a soloed track's sends keep playing too, as do the tracks they feed.
    juce::BigInteger busesOfSoloedTracks;

    for (auto* s : soloed)
        busesOfSoloedTracks |= findAuxUse (*s).sends;

    auto isAudibleBySolo = [&] (AudioTrack& t)
    {
        if (soloed.empty() || t.isSolo (false) || t.isSoloIsolate())
            return true;

        for (auto* s : soloed)
            if (s->getOutput().feedsInto (t))
                return true;

        for (auto* r : included)
            if ((r == &t || r->getOutput().feedsInto (t)) && (findAuxUse (*r).returns & busesOfSoloedTracks).countNumberOfSetBits() > 0)
                return true;

        return false;
    };

    std::map<AudioTrack*, int> indexOf;

    for (size_t i = 0; i < included.size(); ++i)
        indexOf[included[i]] = (int) i;

    for (auto* t : included)
    {
        RenderGraph::TrackNode node;
        node.name = t->getName();
        node.playsOwnContent = std::find (marked.begin(), marked.end(), t) != marked.end();
        node.audible = ! t->isMuted (false) && isAudibleBySolo (*t) && (bool) t->state.getProperty ("process", true);

        if (auto* dest = t->getOutput().getDestinationTrack())
            node.destination = indexOf.count (dest) > 0 ? indexOf[dest] : -1;

        if (options.usePlugins)
            node.plugins = pluginsToRun (t->pluginList.getPlugins(), behaviour);

        if (node.playsOwnContent)
            addClipSources (node, *t, edit, options, *graph);

        node.liveMidi = t->getLiveMidiFifo();
        graph->nodes.push_back (std::move (node));
    }

    if (options.usePlugins)
    {
        graph->masterPlugins = pluginsToRun (edit.getMasterPluginList().getPlugins(), behaviour);

        if (auto masterVolume = edit.getMasterVolumePluginObject())
            if (! behaviour.shouldBypassedPluginsBeRemovedFromPlaybackGraph() || masterVolume->isEnabled())
                graph->masterPlugins.push_back (masterVolume);
    }

    return graph;
}

} // namespace daw
