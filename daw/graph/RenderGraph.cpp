/*
 * Runs a compiled edit block by block. Each track node gathers live MIDI and its clips' audio and
 * MIDI, runs its plugin chain, then adds its audio and MIDI into the node it feeds. Audible
 * master-bound nodes are then summed, the master chain runs, and the result is added to the
 * caller's buffer. prepare must come first: it sizes every buffer to the block size, acquires each
 * plugin once, records each node's plugin uses and may start helper threads. With helpers, the
 * calling thread and the helpers take independent groups from a shared atomic counter, and
 * partInProgress carries the current part to all of them.
 */
#include "daw/graph/RenderGraph.h"
#include "daw/graph/IndependentTrackGroups.h"
#include "daw/graph/RenderHelperThread.h"
#include "daw/recording/PunchWindow.h"

#include <algorithm>
#include <set>

namespace daw
{

namespace
{
    // The graph is stereo throughout, in its node, master and clip buffers and in the output
    // channels it writes.
    constexpr int numGraphChannels = 2;
    constexpr int numAllNotesOffMessages = 16;

    bool isAllNotesOff (const juce::uint8* data, int size) noexcept
    {
        // Controller 123 on any channel, in a 3-byte message.
        return size == 3 && (data[0] & 0xf0) == 0xb0 && data[1] == 123;
    }

    /** Adds one all-notes-off per channel at the very start of the array. */
    void addAllNotesOff (MidiMessageArray& midi) noexcept
    {
        // Channels 1 to 16 give status bytes 0xb0 to 0xbf.
        for (int channel = 1; channel <= 16; ++channel)
        {
            const juce::uint8 allNotesOff[] = { (juce::uint8) (0xb0 + channel - 1), 123, 0 };
            midi.add (allNotesOff, 3, 0.0);
        }

        // Flags the array; processNode passes this flag on to the destination.
        midi.isAllNotesOff = true;
    }
}

RenderGraph::RenderGraph (const RenderGraphOptions& o)
    : options (o)
{
    // Blocks shorter than 16 samples are raised to 16; process splits any longer block into parts
    // of this size.
    options.blockSize = juce::jmax (16, options.blockSize);
}

RenderGraph::~RenderGraph()
{
    // Helpers may still be running plugins, so they are stopped before those plugins are released.
    helpers.clear();    // before the plugins they may be running are released

    // Each plugin is released with the use value it returned when acquired; the two vectors are
    // paired by index.
    for (size_t i = 0; i < acquiredPlugins.size(); ++i)
        acquiredPlugins[i]->releaseFromRendering (acquiredUses[i]);
}

std::vector<Plugin::RenderUse> RenderGraph::usesOf (const std::vector<Plugin::Ptr>& plugins) const
{
    std::vector<Plugin::RenderUse> uses;

    for (auto& p : plugins)
    {
        auto found = std::find (acquiredPlugins.begin(), acquiredPlugins.end(), p.get());
        // A plugin this graph did not acquire gets use 0, which runPlugins then passes to
        // isReadyFor.
        uses.push_back (found == acquiredPlugins.end() ? 0 : acquiredUses[(size_t) (found - acquiredPlugins.begin())]);
    }

    return uses;
}

std::vector<Plugin*> RenderGraph::getAllPlugins() const
{
    std::vector<Plugin*> result;
    // A plugin used on several tracks, or also on the master, is listed once, in order of first
    // appearance with tracks before the master.
    std::set<Plugin*> seen;

    auto addAll = [&] (const std::vector<Plugin::Ptr>& list)
    {
        for (auto& p : list)
            if (seen.insert (p.get()).second)
                result.push_back (p.get());
    };

    for (auto& node : nodes)
        addAll (node.plugins);

    addAll (masterPlugins);
    return result;
}

float RenderGraph::Fade::gainAt (float x) const noexcept
{
    // x is clamped to 0..1. At x = 0.5: linear 0.5, convex about 0.707, concave about 0.293, and
    // the S-curve 0.5.
    x = juce::jlimit (0.0f, 1.0f, x);
    constexpr auto halfPi = juce::MathConstants<float>::halfPi;

    switch (shape)
    {
        case FadeShape::convex:   return std::sin (x * halfPi);
        case FadeShape::concave:  return 1.0f - std::cos (x * halfPi);
        case FadeShape::sCurve:   return 0.5f - 0.5f * std::cos (x * juce::MathConstants<float>::pi);
        case FadeShape::linear:
        default:                  return x;
    }
}

void RenderGraph::prepare()
{
    // A second call does nothing, so buffers are allocated and plugins acquired only once.
    if (prepared)
        return;

    for (auto& node : nodes)
    {
        node.audio.setSize (numGraphChannels, options.blockSize);
        // Everything is allocated here so that process itself never allocates.
        node.midi = std::make_unique<MidiMessageArray>();
    }

    masterAudio.setSize (numGraphChannels, options.blockSize);
    clipAudio.setSize (numGraphChannels, options.blockSize);
    masterMidi = std::make_unique<MidiMessageArray>();
    auxBuses.prepare (options.blockSize);

    // Because getAllPlugins lists each plugin once, each plugin is acquired once however many
    // nodes use it.
    acquiredPlugins = getAllPlugins();

    for (auto* p : acquiredPlugins)
        acquiredUses.push_back (p->acquireForRendering ({ options.sampleRate, options.blockSize }));

    // This must follow the acquisition above, since usesOf looks its values up in acquiredUses.
    for (auto& node : nodes)
        node.pluginUses = usesOf (node.plugins);

    masterPluginUses = usesOf (masterPlugins);

    startHelpers();
    prepared = true;
}

void RenderGraph::startHelpers()
{
    // A graph with fewer than two threads is never split.
    if (options.numRenderThreads < 2)
        return;

    independentGroups = findIndependentTrackGroups (nodes, masterPlugins);

    if (independentGroups.empty())
        return;

    // The calling thread also takes groups, so there is one helper fewer than threads, and at most
    // one fewer than groups. With 8 threads and 3 groups, there are 2 helpers.
    const auto numHelpers = (size_t) juce::jmin (options.numRenderThreads, (int) independentGroups.size()) - 1;
    helperClipAudio.resize (numHelpers);

    for (size_t i = 0; i < numHelpers; ++i)
    {
        helperClipAudio[i].setSize (numGraphChannels, options.blockSize);
        // Each helper gets its own scratch buffer, because mixWaveClip writes into the scratch
        // buffer while the other threads do the same.
        helpers.push_back (std::make_unique<RenderHelperThread> ([this, i] { processGroupsInTurn (helperClipAudio[i]); }));
    }
}

void RenderGraph::startStreaming (juce::TimeSliceThread& thread, double cueEditTime, double returnEditTime)
{
    // A second call does nothing.
    if (streaming)
        return;

    // Edit times are converted to graph samples; each clip is then cued relative to its own start,
    // so a cue before the clip gives a negative frame.
    const auto cueSample = toSamples (cueEditTime, options.sampleRate);
    const auto returnSample = toSamples (returnEditTime, options.sampleRate);

    for (auto& node : nodes)
    {
        for (auto& clip : node.clips)
        {
            if (clip.audio != nullptr)
            {
                const auto clipStart = toSamples (clip.start, options.sampleRate);
                // A return point before the clip means playing it from its start.
                const auto returnFrame = returnEditTime < 0 ? -1 : juce::jmax ((juce::int64) 0, returnSample - clipStart);
                clip.audio->startStreaming (thread, cueSample - clipStart, returnFrame);
            }
        }
    }

    streaming = true;
}

bool RenderGraph::hasWaveClips() const noexcept
{
    for (auto& node : nodes)
        for (auto& clip : node.clips)
            if (clip.audio != nullptr)
                return true;

    return false;
}

int RenderGraph::getNumStreamUnderruns() const noexcept
{
    // The total across all wave clips.
    int total = 0;

    for (auto& node : nodes)
        for (auto& clip : node.clips)
            if (clip.audio != nullptr)
                total += clip.audio->getNumUnderruns();

    return total;
}

void RenderGraph::cueJumpTo (double editTime)
{
    if (! streaming)
        return;

    // A clip's frame is the graph sample minus the clip's start in samples, as in startStreaming.
    const auto sample = toSamples (editTime, options.sampleRate);

    for (auto& node : nodes)
        for (auto& clip : node.clips)
            if (clip.audio != nullptr)
                clip.audio->cueJumpTo (sample - toSamples (clip.start, options.sampleRate));
}

bool RenderGraph::isReadyToJumpTo (double editTime) const noexcept
{
    const auto sample = toSamples (editTime, options.sampleRate);

    // Returns false as soon as any wave clip is not ready; a graph with no wave clips is always
    // ready.
    for (auto& node : nodes)
        for (auto& clip : node.clips)
            if (clip.audio != nullptr && ! clip.audio->isReadyToJumpTo (sample - toSamples (clip.start, options.sampleRate)))
                return false;

    return true;
}

bool RenderGraph::isWaitingForProxies() const noexcept
{
    for (auto& node : nodes)
        for (auto& clip : node.clips)
            if (clip.audio != nullptr && clip.audio->isWaitingForProxy())
                return true;

    return false;
}

void RenderGraph::mixWaveClip (const ClipSource& clip, juce::AudioBuffer<float>& dest, juce::AudioBuffer<float>& clipScratch,
                               double editTime, int numSamples) noexcept
{
    const auto sampleRate = options.sampleRate;
    const auto blockStart = toSamples (editTime, sampleRate);
    const auto clipStart = toSamples (clip.start, sampleRate);
    const auto clipLength = clip.audio->getTiming().length;

    // first and last bound the clip's part of the block, in block samples clamped to [0,
    // numSamples]. Example: a block at sample 1000 of 512 samples and a clip starting at 1200
    // lasting 100 frames give first 200, last 300, count 100 and firstClipFrame 0.
    const auto first = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, clipStart - blockStart);
    const auto last = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, clipStart + clipLength - blockStart);

    // The clip does not overlap this block.
    if (last <= first)
        return;

    const auto firstClipFrame = blockStart + first - clipStart;
    const int count = last - first;

    if (streaming)
        clip.audio->readStreamed (clipScratch, 0, firstClipFrame, count);
    else
        clip.audio->readNow (clipScratch, 0, firstClipFrame, count);

    // Without fades, each channel takes the vectorised multiply-add path.
    const bool fades = clip.fadeIn.length > 0 || clip.fadeOut.length > 0;

    for (int ch = 0; ch < numGraphChannels; ++ch)
    {
        const auto* src = clipScratch.getReadPointer (ch);
        // out is shifted by first, so src[0] lines up with clip frame firstClipFrame.
        auto* out = dest.getWritePointer (ch, first);
        const float gain = ch == 0 ? clip.gainLeft : clip.gainRight;

        if (! fades)
        {
            juce::FloatVectorOperations::addWithMultiply (out, src, gain, count);
            continue;
        }

        for (int i = 0; i < count; ++i)
        {
            const auto frame = firstClipFrame + i;
            float g = gain;

            // The fade in uses frames elapsed: frame 0 gets gainAt(0).
            if (frame < clip.fadeIn.length)
                g *= clip.fadeIn.gainAt ((float) frame / (float) clip.fadeIn.length);

            // The fade out uses frames remaining. With a fade out of 100 and a clip of 1000
            // frames, frame 900 gets gainAt(1) and frame 999 gets gainAt(0.01). Where fades
            // overlap, their gains multiply.
            if (clipLength - frame <= clip.fadeOut.length)
                g *= clip.fadeOut.gainAt ((float) (clipLength - frame) / (float) clip.fadeOut.length);

            out[i] += g * src[i];
        }
    }
}

void RenderGraph::process (const RenderBlock& block) noexcept
{
    // An unprepared graph or a missing output buffer leaves everything untouched.
    if (! prepared || block.output == nullptr)
        return;

    for (int done = 0; done < block.numSamples;)
    {
        const int num = juce::jmin (options.blockSize, block.numSamples - done);
        auto part = block;
        // Only the first part carries the all-notes-off, so a long block sends it once.
        part.allNotesOff = block.allNotesOff && done == 0;
        processPart (part, done, num);
        done += num;
    }
}

void RenderGraph::processPart (const RenderBlock& block, int offset, int numSamples) noexcept
{
    // Each part's edit time is advanced by its offset in samples; live MIDI time is advanced the
    // same way unless it is negative.
    const double editTime = block.editTime + offset / options.sampleRate;
    const double liveMidiTime = block.liveMidiTime < 0 ? -1.0 : block.liveMidiTime + offset / options.sampleRate;

    // Every track starts the block with its all-notes-off, before anything routed into it.
    for (auto& node : nodes)
    {
        // Only the first numSamples are cleared, since the rest of the buffer is unused in this
        // part.
        node.audio.clear (0, numSamples);
        node.midi->clear();

        if (block.allNotesOff)
            addAllNotesOff (*node.midi);
    }

    masterAudio.clear (0, numSamples);
    masterMidi->clear();
    auxBuses.clear (numSamples);

    // This is set before any work is handed out, so that every thread reads the same part through
    // processNode.
    partInProgress = { &block, editTime, liveMidiTime, numSamples };

    if (helpers.empty())
    {
        // On a single thread, nodes run in graph order, so every source finishes before the node
        // it feeds.
        for (auto& node : nodes)
            processNode (node, clipAudio);
    }
    else
    {
        // The counter is reset before the helpers wake; each thread, including this one, claims
        // groups until none remain.
        nextGroup.store (0);

        for (auto& helper : helpers)
            helper->runWork();

        processGroupsInTurn (clipAudio);

        // Every node's audio must be final before the master sum below.
        for (auto& helper : helpers)
            helper->waitUntilDone();
    }

    // Into the master in the graph's order, once every track is done (no track feeds one that
    // comes before it), so that one thread or several make the same sum, bit for bit.
    for (auto& node : nodes)
        if (node.audible && node.destination < 0)
            for (int ch = 0; ch < numGraphChannels; ++ch)
                masterAudio.addFrom (ch, 0, node.audio, ch, 0, numSamples);

    // The master chain runs with no aux buses.
    if (options.usePlugins)
        runPlugins (masterPlugins, masterPluginUses, masterAudio, *masterMidi, block, editTime, numSamples, nullptr);

    // An output with a single channel receives only channel 0.
    const int outChannels = juce::jmin (numGraphChannels, block.output->getNumChannels());

    // The result is added into the output, not copied, at startSample + offset.
    for (int ch = 0; ch < outChannels; ++ch)
        block.output->addFrom (ch, block.startSample + offset, masterAudio, ch, 0, numSamples);
}

void RenderGraph::processGroupsInTurn (juce::AudioBuffer<float>& clipScratch) noexcept
{
    // fetch_add hands each group to exactly one thread. Nodes within a group run in graph order,
    // and a node's destination lies in its own group, so no two threads write the same node.
    for (auto g = nextGroup.fetch_add (1); g < independentGroups.size(); g = nextGroup.fetch_add (1))
        for (auto index : independentGroups[g])
            processNode (nodes[(size_t) index], clipScratch);
}

void RenderGraph::processNode (TrackNode& node, juce::AudioBuffer<float>& clipScratch) noexcept
{
    const auto& block = *partInProgress.block;
    const auto numSamples = partInProgress.numSamples;
    renderNodeContent (node, clipScratch, block, partInProgress.editTime, partInProgress.liveMidiTime, numSamples);

    if (options.usePlugins)
        // A silenced track's sends are silent too; the master chain has no tracks to send to.
        runPlugins (node.plugins, node.pluginUses, node.audio, *node.midi, block, partInProgress.editTime, numSamples,
                    node.audible ? &auxBuses : nullptr);

    // An inaudible node's output reaches neither its destination nor the master.
    if (! node.audible)
        return;

    if (node.destination >= 0)
    {
        auto& dest = nodes[(size_t) node.destination];

        for (int ch = 0; ch < numGraphChannels; ++ch)
            dest.audio.addFrom (ch, 0, node.audio, ch, 0, numSamples);

        // The destination began the block with its own all-notes-off; the source's copies would
        // land after the source's first notes and cut them.
        const auto& source = *node.midi;

        int first = 0;

        // Skips the all-notes-off messages at the front of the source (at most 16), counting only
        // while they are consecutive.
        if (block.allNotesOff)
            while (first < numAllNotesOffMessages && first < source.size() && isAllNotesOff (source.getRawData (first), source[first].size))
                ++first;

        for (int i = first; i < source.size(); ++i)
            dest.midi->add (source.getRawData (i), source[i].size, source[i].timeStamp, source[i].sourceId);

        // The flag is ORed, so the destination still records that notes were ended.
        dest.midi->isAllNotesOff = dest.midi->isAllNotesOff || source.isAllNotesOff;
    }
}

void RenderGraph::renderNodeContent (TrackNode& node, juce::AudioBuffer<float>& clipScratch, const RenderBlock& block,
                                     double editTime, double liveMidiTime, int numSamples) noexcept
{
    auto& midi = *node.midi;

    // Live MIDI is read only when the options allow; with a negative live time, everything waiting
    // is popped at timestamp 0.
    if (node.liveMidi != nullptr && options.readLiveMidi)
    {
        if (liveMidiTime >= 0)
            node.liveMidi->popArrivedInto (midi, liveMidiTime, numSamples, options.sampleRate);
        else
            node.liveMidi->popAllInto (midi, 0.0);
    }

    const double endTime = editTime + numSamples / options.sampleRate;

    for (auto& clip : node.clips)
    {
        // When the transport is not playing or the track does not play its own content, no clip is
        // visited and only live MIDI remains.
        if (! block.isPlaying || ! node.playsOwnContent)
            break;

        // A clip starting up to one sample past the part's end is still visited; mixWaveClip and
        // copyRange then take only the frames inside the part.
        if (clip.end <= editTime || clip.start >= endTime + 1.0 / options.sampleRate)
            continue;

        if (clip.audio != nullptr)
            mixWaveClip (clip, node.audio, clipScratch, editTime, numSamples);
        else
            clip.midi.copyRange (toSamples (editTime, options.sampleRate), numSamples, midi);
    }

    // Live MIDI and clip MIDI were added separately, so they are merged into time order here.
    midi.sortByTimestamp();
}

void RenderGraph::runPlugins (const std::vector<Plugin::Ptr>& plugins, const std::vector<Plugin::RenderUse>& uses,
                              juce::AudioBuffer<float>& audio,
                              MidiMessageArray& midi, const RenderBlock& block, double editTime, int numSamples,
                              AuxBusBuffers* buses) noexcept
{
    // The tempo is read once, at the part's start, for every plugin in the chain.
    const double bpm = tempoMap.getBpmAtTime (editTime);

    for (size_t i = 0; i < plugins.size(); ++i)
    {
        auto& plugin = plugins[i];

        // A bypassed plugin that stays in the graph passes its input through, and so does one
        // still initialised for another graph with other settings (see Plugin::isReadyFor).
        if (! plugin->isEnabledForAudio() || i >= uses.size() || ! plugin->isReadyFor (uses[i]))
            continue;

        // A synthesiser makes the track's sound from its MIDI: what came before is replaced.
        if (plugin->isSynth())
            audio.clear (0, numSamples);

        PluginRenderContext context;
        context.destBuffer = &audio;
        context.bufferStartSample = 0;
        context.bufferNumSamples = numSamples;
        context.bufferForMidiMessages = &midi;
        context.editTime = editTime;
        context.isPlaying = block.isPlaying;
        context.isRendering = block.isRendering;
        context.bpm = bpm;
        // This is null for the master chain and for inaudible nodes, so their plugins get no
        // buses.
        context.auxBuses = buses;
        plugin->applyToBuffer (context);
    }
}

} // namespace daw
